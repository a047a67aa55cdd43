#pragma once
// Where the collection keeps its tracks across restarts. The collection sees
// this interface; the program hands it the SQLite store (library/banco).
//
// Thread rules: the owner's thread only (the UI thread).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/Faixa.h"
#include "library/Listas.h"

namespace zunda::library {

class ArmazemDeFaixas {
public:
    virtual ~ArmazemDeFaixas() = default;

    // Writes each track whole, all in one transaction. A track's waveforms are
    // written when they are in memory (`ondas` not null) and deleted when it has
    // none (`temOndas` false). "analisando" is not stored: the row keeps its
    // previous state, or "na fila" when new. A failure ("erro: …") is stored,
    // except over a stored "pronta": a good analysis is not hidden by a failed
    // new one. Throws on failure, and then nothing of the call was written.
    // Returns the keys of the tracks whose rows this call created: another
    // program adding the same file at once may have created one first, and
    // then this call only updated it.
    virtual std::vector<std::string> guardar(std::span<const Faixa* const> faixas) = 0;
    std::vector<std::string> guardar(const Faixa& f) {
        const Faixa* um = &f;
        return guardar(std::span<const Faixa* const>(&um, 1));
    }

    // Deletes the track, its waveforms and its playlist entries. Throws on failure.
    virtual void remover(const std::string& chave) = 0;

    // The track's file changed (its key with it): in one transaction the row
    // stored under `antiga` goes, with its waveforms, and `f` is written as
    // guardar writes it; the track keeps its places in the playlists. Throws on failure, and then nothing was changed.
    virtual void substituir(const std::string& antiga, const Faixa& f) = 0;

    // Every stored track, smallest `ordem` first, without waveforms (`ondas`
    // null, `temOndas` set) and with `id` 0. Throws on failure.
    virtual std::vector<Faixa> lerTodas() = 0;

    // The track's waveforms; nothing when it has none or they do not read back.
    virtual std::optional<OndasCdj> lerOndas(const std::string& chave) = 0;

    // The playlist tree: every folder and playlist with its entries in order.
    // Throws on failure.
    virtual std::vector<ListaDeReproducao> lerListas() = 0;
    // Writes what a change of the tree asks, in one transaction: nodes whole
    // (entries too where asked), deleted nodes with their entries. An entry's
    // track must be stored. Throws on failure, and then nothing was written.
    virtual void mudarListas(const MudancaDeListas& m) = 0;

    // Opened for reading only (a read-only data folder): every write throws.
    virtual bool somenteLeitura() const { return false; }
};

// Opens (creating when missing) the store in a file; throws with a Portuguese
// reason when the file cannot be used.
using AbrirArmazem = std::function<std::unique_ptr<ArmazemDeFaixas>(const std::filesystem::path& arquivo)>;

}  // namespace zunda::library
