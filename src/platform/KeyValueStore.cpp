#include "platform/KeyValueStore.h"

namespace zunda::platform {

std::optional<std::string> MemoryKeyValueStore::get(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryKeyValueStore::set(const std::string& key, const std::string& value) {
    values_[key] = value;
    return true;
}

bool MemoryKeyValueStore::remove(const std::string& key) {
    values_.erase(key);
    return true;
}

}  // namespace zunda::platform
