#include "platform/SistemaDeArquivos.h"

#include <mutex>
#include <set>
#include <system_error>

namespace zunda::platform {

std::string descricaoDoErro(int numero) {
    return std::system_category().message(numero) + " (errno " + std::to_string(numero) + ")";
}

namespace {

// The locks a file system without OS locks hands out, by path.
class TravaDoProcesso final : public Trava {
public:
    static std::unique_ptr<Trava> tomar(const std::filesystem::path& arquivo) {
        const std::scoped_lock lock(mutex());
        if (!tomadas().insert(arquivo.lexically_normal().string()).second) return nullptr;
        return std::unique_ptr<Trava>(new TravaDoProcesso(arquivo.lexically_normal().string()));
    }
    ~TravaDoProcesso() override {
        const std::scoped_lock lock(mutex());
        tomadas().erase(chave_);
    }

private:
    explicit TravaDoProcesso(std::string chave) : chave_(std::move(chave)) {}
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::set<std::string>& tomadas() {
        static std::set<std::string> t;
        return t;
    }
    std::string chave_;
};

}  // namespace

std::optional<std::int64_t> SistemaDeArquivos::modificado(const std::filesystem::path&) {
    return std::nullopt;
}

std::unique_ptr<SistemaDeArquivos> SistemaDeArquivos::confinadoEm(const std::filesystem::path&) {
    return nullptr;
}

std::unique_ptr<Trava> SistemaDeArquivos::travar(const std::filesystem::path& pasta) {
    return TravaDoProcesso::tomar(pasta);
}

}  // namespace zunda::platform
