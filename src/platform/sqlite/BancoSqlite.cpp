#include "platform/sqlite/BancoSqlite.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace zunda::platform {

namespace {

constexpr int kEsperaMs = 5000;  // for another connection's lock

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw ErroDoBanco(what + ": " + (db ? sqlite3_errmsg(db) : "sem memória"));
}
}  // namespace

namespace {

// "file:" URI of a path, every byte but the unreserved ones and "/" escaped.
std::string uriSomenteLeitura(const std::filesystem::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string r = "file:";
    for (unsigned char c : std::filesystem::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            r += static_cast<char>(c);
        } else {
            r += '%';
            r += kHex[c >> 4];
            r += kHex[c & 15];
        }
    }
    // immutable: no lock or journal file is made beside it, which a read-only folder refuses.
    return r + "?mode=ro&immutable=1";
}

// An existing file we may not write, or one in a folder we may not write
// (WAL mode keeps two files beside it).
bool soDeLeitura(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    const std::filesystem::path pasta = file.has_parent_path() ? file.parent_path() : ".";
    return ::access(file.c_str(), W_OK) != 0 || ::access(pasta.c_str(), W_OK) != 0;
}

}  // namespace

BancoSqlite::BancoSqlite(const std::filesystem::path& file) : file_(file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (soDeLeitura(file)) {
        somenteLeitura_ = true;
        if (sqlite3_open_v2(uriSomenteLeitura(file).c_str(), &db_,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "sem memória";
            sqlite3_close(db_);
            db_ = nullptr;
            throw ErroDoBanco("não abri " + file.string() + " nem para ler: " + msg);
        }
        return;
    }
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "sem memória";
        sqlite3_close(db_);
        db_ = nullptr;
        throw ErroDoBanco("não abri " + file.string() + ": " + msg);
    }
    sqlite3_busy_timeout(db_, kEsperaMs);
    try {
        // Two programs opening a new file at once: the switch to WAL meets the
        // other's lock without SQLite's own wait, so it is tried again as long.
        for (const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaMs);;) {
            try {
                exec("PRAGMA journal_mode=WAL");
                break;
            } catch (const ErroDoBanco&) {
                const int codigo = sqlite3_errcode(db_);
                if ((codigo != SQLITE_BUSY && codigo != SQLITE_LOCKED) || std::chrono::steady_clock::now() >= limite)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        // NORMAL keeps every committed transaction across a process crash in WAL mode.
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

BancoSqlite::~BancoSqlite() {
    sqlite3_close(db_);
}

void BancoSqlite::exec(std::string_view sql) {
    char* err = nullptr;
    const std::string s(sql);
    if (sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw ErroDoBanco(msg);
    }
}

ComandoSql BancoSqlite::prepare(std::string_view sql) {
    return ComandoSql(db_, sql);
}

void BancoSqlite::copiarPara(const std::filesystem::path& destino) {
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(destino.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string msg = dest ? sqlite3_errmsg(dest) : "sem memória";
        sqlite3_close(dest);
        throw ErroDoBanco("não criei " + destino.string() + ": " + msg);
    }
    sqlite3_backup* copia = sqlite3_backup_init(dest, "main", db_, "main");
    int rc = copia ? sqlite3_backup_step(copia, -1) : sqlite3_errcode(dest);
    if (copia) {
        const int fim = sqlite3_backup_finish(copia);
        if (rc == SQLITE_DONE) rc = fim;
    }
    const std::string msg = sqlite3_errmsg(dest);
    sqlite3_close(dest);
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw ErroDoBanco("não copiei o banco para " + destino.string() + ": " + msg);
}

int BancoSqlite::userVersion() {
    ComandoSql st(db_, "PRAGMA user_version");
    st.step();
    return static_cast<int>(st.integer(0));
}

void BancoSqlite::setUserVersion(int version) {
    exec("PRAGMA user_version=" + std::to_string(version));
}

ComandoSql::ComandoSql(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        fail(db, "SQL inválido");
    }
}

ComandoSql::~ComandoSql() {
    sqlite3_finalize(stmt_);
}

ComandoSql::ComandoSql(ComandoSql&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

ComandoSql& ComandoSql::bind(int index, std::string_view text) {
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}
ComandoSql& ComandoSql::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
    return *this;
}
ComandoSql& ComandoSql::bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
    return *this;
}
ComandoSql& ComandoSql::bindBlob(int index, const void* data, std::size_t size) {
    if (sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT) != SQLITE_OK) fail(db_, "bind");
    return *this;
}
ComandoSql& ComandoSql::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

bool ComandoSql::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "falha no banco");
}

void ComandoSql::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool ComandoSql::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
std::string ComandoSql::text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, column)) : std::string();
}
std::int64_t ComandoSql::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
double ComandoSql::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}
std::vector<unsigned char> ComandoSql::blob(int column) const {
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}

}  // namespace zunda::platform
