#pragma once
// A thin owner of one SQLite connection. The collection and the key-value
// store share one database file; each opens its own connection to it.
//
// Thread rules: one connection per thread; a BancoSqlite is never shared.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zunda::platform {

class ErroDoBanco : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ComandoSql;

class BancoSqlite {
public:
    // Opens (creating when missing) the file in WAL mode, with foreign keys on
    // and a busy timeout so a second connection waits instead of failing. An
    // existing file that cannot be written, or whose folder cannot, is opened
    // read-only (somenteLeitura). Throws ErroDoBanco with SQLite's message
    // when it cannot.
    explicit BancoSqlite(const std::filesystem::path& file);
    ~BancoSqlite();
    BancoSqlite(const BancoSqlite&) = delete;
    BancoSqlite& operator=(const BancoSqlite&) = delete;

    void exec(std::string_view sql);
    ComandoSql prepare(std::string_view sql);
    sqlite3* handle() const { return db_; }
    // Opened for reading only: the file or its folder cannot be written (a
    // read-only data folder, a file of another user). Every write throws.
    bool somenteLeitura() const { return somenteLeitura_; }
    const std::filesystem::path& file() const { return file_; }

    // Runs `body` inside one transaction: committed when it returns, rolled
    // back when it throws (the exception goes on).
    template <typename F>
    void transaction(F&& body) {
        exec("BEGIN IMMEDIATE");
        try {
            body();
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        exec("COMMIT");
    }

    // Writes a consistent snapshot of the whole database into `destino` (a new
    // file, replaced when it exists) with SQLite's online backup, in one read
    // transaction: writers on other connections go on meanwhile. Throws
    // ErroDoBanco; a half-written `destino` may then be left behind.
    void copiarPara(const std::filesystem::path& destino);

    // PRAGMA user_version: the schema version the migrations keep.
    int userVersion();
    void setUserVersion(int version);

private:
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    bool somenteLeitura_ = false;
};

// A prepared statement; bind indexes start at 1, column indexes at 0.
class ComandoSql {
public:
    ComandoSql(sqlite3* db, std::string_view sql);
    ~ComandoSql();
    ComandoSql(ComandoSql&& other) noexcept;
    ComandoSql& operator=(ComandoSql&&) = delete;
    ComandoSql(const ComandoSql&) = delete;

    ComandoSql& bind(int index, std::string_view text);
    ComandoSql& bind(int index, std::int64_t value);
    ComandoSql& bind(int index, double value);
    ComandoSql& bindBlob(int index, const void* data, std::size_t size);
    ComandoSql& bindNull(int index);

    // True while there is a row to read; false when done. Throws on error.
    bool step();
    void reset();
    void run() {
        while (step()) {
        }
    }

    bool isNull(int column) const;
    std::string text(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::vector<unsigned char> blob(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace zunda::platform
