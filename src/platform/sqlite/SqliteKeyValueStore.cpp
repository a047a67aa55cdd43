#include "platform/sqlite/SqliteKeyValueStore.h"

namespace zunda::platform {

SqliteKeyValueStore::SqliteKeyValueStore(const std::filesystem::path& file, int esperaMs) : db_(file) {
    sqlite3_busy_timeout(db_.handle(), esperaMs);
    db_.exec("CREATE TABLE IF NOT EXISTS config (chave TEXT PRIMARY KEY NOT NULL, valor TEXT NOT NULL)");
}

std::optional<std::string> SqliteKeyValueStore::get(const std::string& key) {
    try {
        ComandoSql st = db_.prepare("SELECT valor FROM config WHERE chave = ?");
        st.bind(1, key);
        if (st.step()) return st.text(0);
    } catch (const ErroDoBanco& e) {
        lastError_ = e.what();
    }
    return std::nullopt;
}

bool SqliteKeyValueStore::set(const std::string& key, const std::string& value) {
    try {
        ComandoSql st = db_.prepare(
            "INSERT INTO config (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor");
        st.bind(1, key).bind(2, value).run();
        return true;
    } catch (const ErroDoBanco& e) {
        lastError_ = e.what();
        return false;
    }
}

bool SqliteKeyValueStore::remove(const std::string& key) {
    try {
        ComandoSql st = db_.prepare("DELETE FROM config WHERE chave = ?");
        st.bind(1, key).run();
        return true;
    } catch (const ErroDoBanco& e) {
        lastError_ = e.what();
        return false;
    }
}

}  // namespace zunda::platform
