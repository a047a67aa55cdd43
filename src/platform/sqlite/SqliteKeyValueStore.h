#pragma once
// The settings kept in the `config` table of the program's database file.
//
// Thread rules: the owner's thread only (the UI thread in the program).

#include <filesystem>

#include "platform/KeyValueStore.h"
#include "platform/sqlite/BancoSqlite.h"

namespace zunda::platform {

// The `config` table of the collection's database.
class SqliteKeyValueStore final : public KeyValueStore {
public:
    // Throws ErroDoBanco when the file cannot be opened or prepared.
    // `esperaMs`: how long a write waits for another connection's lock before failing.
    explicit SqliteKeyValueStore(const std::filesystem::path& file, int esperaMs = 5000);
    std::optional<std::string> get(const std::string& key) override;
    [[nodiscard]] bool set(const std::string& key, const std::string& value) override;
    [[nodiscard]] bool remove(const std::string& key) override;

private:
    BancoSqlite db_;
};

}  // namespace zunda::platform
