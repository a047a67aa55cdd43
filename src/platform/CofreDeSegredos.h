#pragma once
// Where secrets (sign-in tokens) live: the system keyring in the program, a
// file readable only by the user where no keyring answers, memory in tests.
// Never the collection's database, a log or the screen.
//
// Thread rules: UI thread only. Answers come on the UI thread, possibly before
// the call returns.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zunda::platform {

class CofreDeSegredos {
public:
    // The value (nothing when none is stored) or, on failure, a message in `erro`.
    using AoLer = std::function<void(std::optional<std::string> valor, std::string erro)>;
    // Empty `erro` on success.
    using AoGravar = std::function<void(std::string erro)>;
    virtual ~CofreDeSegredos() = default;
    virtual void ler(const std::string& nome, AoLer aoLer) = 0;
    virtual void gravar(const std::string& nome, const std::string& valor, AoGravar aoGravar) = 0;
    virtual void apagar(const std::string& nome, AoGravar aoGravar) = 0;
    // One line for the user when secrets went somewhere weaker than the keyring; else empty.
    virtual std::string aviso() const { return {}; }
};

// Tests: kept in memory, answers at once.
class CofreNaMemoria final : public CofreDeSegredos {
public:
    void ler(const std::string& nome, AoLer aoLer) override;
    void gravar(const std::string& nome, const std::string& valor, AoGravar aoGravar) override;
    void apagar(const std::string& nome, AoGravar aoGravar) override;
    std::map<std::string, std::string> valores;
};

}  // namespace zunda::platform
