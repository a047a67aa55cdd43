#pragma once
// The collection's store in SQLite: table `faixas` (one row per track, keyed by `chave`)
// and table `ondas` (the compact waveform blob of each analysed track), in the
// program's database file beside the `config` key-value table.
//
// What a row holds: everything of the track record except its `id` (a list
// position) and the waveforms (their own table, read only when asked for, so a
// restore of a large collection stays fast). The music file is referenced by
// its absolute path, never copied.
//
// The schema's version is PRAGMA user_version; opening runs the migrations
// from the file's version up to ours, each in one transaction. A file from a
// newer program is refused rather than changed.
//
// Thread rules: the owner's thread only (the UI thread).

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/ArmazemDeFaixas.h"
#include "library/Faixa.h"
#include "platform/sqlite/Database.h"

namespace zunda::library {

class BancoDeFaixas final : public ArmazemDeFaixas {
public:
    static constexpr int kVersao = 3;

    // Opens (creating when missing) and migrates. Throws platform::DatabaseError
    // with a Portuguese reason when the file cannot be used.
    explicit BancoDeFaixas(const std::filesystem::path& arquivo);

    using ArmazemDeFaixas::guardar;
    void guardar(std::span<const Faixa* const> faixas) override;
    void remover(const std::string& chave) override;
    void substituir(const std::string& antiga, const Faixa& f) override;
    std::vector<Faixa> lerTodas() override;
    std::optional<OndasCdj> lerOndas(const std::string& chave) override;

    platform::Database& database() { return db_; }

    // The opener the collection takes (Biblioteca::Opcoes::abrirBanco).
    static std::unique_ptr<ArmazemDeFaixas> abrir(const std::filesystem::path& arquivo);

private:
    void migrar();
    void escrever(std::span<const Faixa* const> faixas);  // inside the caller's transaction
    void apagar(const std::string& chave);                // inside the caller's transaction
    platform::Database db_;
};

}  // namespace zunda::library
