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

class FonteDeEventos {
public:
    using Ouvinte = std::function<void()>;
    using Token = unsigned long;

    // Adds a listener for the named event; the token removes it.
    Token on(const std::string& event, Ouvinte ouvinte) {
        const Token token = ++ultimoToken_;
        ouvintes_[event].push_back({token, std::move(ouvinte)});
        return token;
    }

    void off(Token token) {
        for (auto& [name, list] : ouvintes_) {
            std::erase_if(list, [token](const Inscricao& e) { return e.token == token; });
        }
    }

protected:
    ~FonteDeEventos() = default;

    // Calls every listener of the event in the order they were added. A copy is
    // walked so a listener may add or remove listeners while being told.
    void emit(const std::string& event) {
        auto it = ouvintes_.find(event);
        if (it == ouvintes_.end()) return;
        const std::vector<Inscricao> copy = it->second;
        for (const Inscricao& e : copy)
            e.ouvinte();
    }

private:
    struct Inscricao {
        Token token;
        Ouvinte ouvinte;
    };
    std::map<std::string, std::vector<Inscricao>> ouvintes_;
    Token ultimoToken_ = 0;
};

}  // namespace zunda::platform
