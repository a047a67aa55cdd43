#pragma once
// The collection's store: table `faixas` (one row per track, keyed by `chave`)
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

#include "library/Faixa.h"
#include "platform/Database.h"

namespace zunda::library {

class BancoDeFaixas {
public:
    static constexpr int kVersao = 1;

    // Opens (creating when missing) and migrates. Throws platform::DatabaseError
    // with a Portuguese reason when the file cannot be used.
    explicit BancoDeFaixas(const std::filesystem::path& arquivo);

    // Writes each track whole, all in one transaction. A track's waveforms are
    // written when they are in memory (`ondas` not null) and deleted when it has
    // none (`temOndas` false). A failure state ("erro: …") is not stored: the row
    // keeps its previous state, or "na fila" when new. Throws on failure, and
    // then nothing of the call was written.
    void guardar(std::span<const Faixa* const> faixas);
    void guardar(const Faixa& f) {
        const Faixa* um = &f;
        guardar(std::span<const Faixa* const>(&um, 1));
    }

    // Deletes the track and its waveforms. Throws on failure.
    void remover(const std::string& chave);

    // Every stored track, smallest `ordem` first, without waveforms (`ondas`
    // null, `temOndas` set) and with `id` 0. Throws on failure.
    std::vector<Faixa> lerTodas();

    // The track's waveforms; nothing when it has none or they do not read back.
    std::optional<OndasCdj> lerOndas(const std::string& chave);

    platform::Database& database() { return db_; }

private:
    void migrar();
    platform::Database db_;
};

}  // namespace zunda::library
