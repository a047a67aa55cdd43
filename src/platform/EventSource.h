#pragma once
// Base for the domain classes that are "event sources with public fields":
// a listener is told only that something happened and reads the fields itself.
//
// Thread rules: the owner's thread only (the UI thread for every domain class).

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zunda::platform {

class EventSource {
public:
    using Listener = std::function<void()>;
    using Token = unsigned long;

    // Adds a listener for the named event; the token removes it.
    Token on(const std::string& event, Listener listener) {
        const Token token = ++lastToken_;
        listeners_[event].push_back({token, std::move(listener)});
        return token;
    }

    void off(Token token) {
        for (auto& [name, list] : listeners_) {
            std::erase_if(list, [token](const Entry& e) { return e.token == token; });
        }
    }

protected:
    ~EventSource() = default;

    // Calls every listener of the event in the order they were added. A copy is
    // walked so a listener may add or remove listeners while being told.
    void emit(const std::string& event) {
        auto it = listeners_.find(event);
        if (it == listeners_.end()) return;
        const std::vector<Entry> copy = it->second;
        for (const Entry& e : copy)
            e.listener();
    }

private:
    struct Entry {
        Token token;
        Listener listener;
    };
    std::map<std::string, std::vector<Entry>> listeners_;
    Token lastToken_ = 0;
};

}  // namespace zunda::platform
