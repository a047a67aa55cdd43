#pragma once
// The small persistent settings the program keeps under fixed key names
// ("radazeza.analise", "rezodiz.mapa-aprendido", ...), values as text.
// Secrets never go here: they belong in the system keyring.
//
// Thread rules: the owner's thread only (the UI thread in the program).

#include <map>
#include <optional>
#include <string>

namespace zunda::platform {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<std::string> get(const std::string& key) = 0;
    // False when the value could not be stored; lastError() says why. The
    // previous value then stays as it was.
    [[nodiscard]] virtual bool set(const std::string& key, const std::string& value) = 0;
    [[nodiscard]] virtual bool remove(const std::string& key) = 0;
    const std::string& lastError() const { return lastError_; }

protected:
    std::string lastError_;
};

// Kept in memory only: tests, and the fallback when the database cannot be opened.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    std::optional<std::string> get(const std::string& key) override;
    [[nodiscard]] bool set(const std::string& key, const std::string& value) override;
    [[nodiscard]] bool remove(const std::string& key) override;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace zunda::platform
