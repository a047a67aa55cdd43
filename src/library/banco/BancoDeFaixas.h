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
// Thread rules: the thread that opened it only (the UI thread; a restore's own
// thread for its second connection). Checked in debug and test builds.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/ArmazemDeFaixas.h"
#include "library/Faixa.h"
#include "platform/Threads.h"
#include "platform/sqlite/Database.h"

namespace zunda::library {

class BancoDeFaixas final : public ArmazemDeFaixas {
public:
    static constexpr int kVersao = 4;

    // Opens (creating when missing) and migrates. Throws platform::DatabaseError
    // with a Portuguese reason when the file cannot be used.
    explicit BancoDeFaixas(const std::filesystem::path& arquivo);

    using ArmazemDeFaixas::guardar;
    void guardar(std::span<const Faixa* const> faixas) override;
    void remover(const std::string& chave) override;
    void substituir(const std::string& antiga, const Faixa& f) override;
    std::vector<Faixa> lerTodas() override;
    std::optional<OndasCdj> lerOndas(const std::string& chave) override;
    // SQLite's quick check of every page and record (not indexes against
    // tables): a damaged file reads back some rows and silently drops others,
    // so it is checked before its tracks are read. Throws platform::DatabaseError.
    void conferirIntegridade();

    bool somenteLeitura() const override { return db_.somenteLeitura(); }
    platform::Database& database() { return db_; }

    // The opener the collection takes (Biblioteca::Opcoes::abrirBanco).
    static std::unique_ptr<ArmazemDeFaixas> abrir(const std::filesystem::path& arquivo);

private:
    void migrar();
    void escrever(std::span<const Faixa* const> faixas);  // inside the caller's transaction
    void apagar(const std::string& chave);                // inside the caller's transaction
    platform::Database db_;
    platform::DonoDeThread dono_;
};

}  // namespace zunda::library
