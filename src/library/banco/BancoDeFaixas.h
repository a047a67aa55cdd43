#pragma once
// The collection's store in SQLite: table `faixas` (one row per track, keyed by `chave`)
// and table `ondas` (the compact waveform blob of each analysed track), tables
// `listas` (the playlist tree's folders and playlists) and `entradas` (each
// playlist's tracks by position), in the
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

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/ArmazemDeFaixas.h"
#include "library/Faixa.h"
#include "platform/Threads.h"
#include "platform/sqlite/BancoSqlite.h"

namespace zunda::library {

class BancoDeFaixas final : public ArmazemDeFaixas {
public:
    static constexpr int kVersao = 7;

    // Opens (creating when missing) and migrates. Throws platform::ErroDoBanco
    // with a Portuguese reason when the file cannot be used.
    explicit BancoDeFaixas(const std::filesystem::path& arquivo);

    using ArmazemDeFaixas::guardar;
    std::vector<std::string> guardar(std::span<const Faixa* const> faixas) override;
    void remover(const std::string& chave) override;
    void substituir(const std::string& antiga, const Faixa& f) override;
    std::vector<Faixa> lerTodas() override;
    std::optional<OndasCdj> lerOndas(const std::string& chave) override;
    std::vector<ListaDeReproducao> lerListas() override;
    void mudarListas(const MudancaDeListas& m) override;
    // SQLite's quick check of every page and record (not indexes against
    // tables): a damaged file reads back some rows and silently drops others,
    // so it is checked before its tracks are read. Throws platform::ErroDoBanco.
    void conferirIntegridade();

    bool somenteLeitura() const override { return db_.somenteLeitura(); }
    platform::BancoSqlite& database() { return db_; }

    // The opener the collection takes (Biblioteca::Opcoes::abrirBanco).
    static std::unique_ptr<ArmazemDeFaixas> abrir(const std::filesystem::path& arquivo);

    // The last good copy: one file beside the database ("zunda-dj.copia-boa.sqlite3"
    // for "zunda-dj.sqlite3"), the way back when the database's pages are damaged.
    static std::filesystem::path caminhoDaCopiaBoa(const std::filesystem::path& arquivo);
    // A copy is due when there is none or it is a day old.
    static constexpr std::chrono::hours kIdadeDaCopia{24};
    // Keeps a new copy when one is due (Biblioteca::Opcoes::guardarCopia): the
    // database is checked, copied with SQLite's online backup into a temporary
    // file, the copy checked, then renamed over the old copy, so a damaged
    // database never replaces a good copy and a crash leaves the old one whole.
    // True when a copy was made. Throws platform::ErroDoBanco.
    // Thread rules: never the UI thread (it reads the whole file); its own connection.
    static bool guardarCopiaBoa(const std::filesystem::path& arquivo);
    // The way out the damage report names (Biblioteca::Opcoes::comoVoltarACopia):
    // the copy's date and path and how to put it back; empty without a copy.
    // Thread rules: any thread.
    static std::string comoVoltarACopia(const std::filesystem::path& arquivo);
    // Puts the last good copy in place of the database: the copy is checked, the
    // database (with its -wal and -shm) is set aside under a dated name, never
    // deleted, and a checked duplicate of the copy takes its place; the copy
    // stays. Returns where the old database went (empty when there was none).
    // A database that passes the check is not replaced (what changed since the
    // copy would be set aside) unless `mesmoSemDano`.
    // Throws platform::ErroDoBanco with a Portuguese reason, and then nothing moved.
    // Thread rules: any thread; no program may have the database open.
    static std::filesystem::path restaurarCopiaBoa(const std::filesystem::path& arquivo, bool mesmoSemDano = false);

private:
    void migrar();
    // Inside the caller's transaction; returns the keys of the rows it created.
    std::vector<std::string> escrever(std::span<const Faixa* const> faixas);
    void apagar(const std::string& chave);  // inside the caller's transaction
    platform::BancoSqlite db_;
    platform::DonoDeThread dono_;
};

}  // namespace zunda::library
