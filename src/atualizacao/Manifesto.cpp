#include "atualizacao/Manifesto.h"

#include <nlohmann/json.hpp>

#include "atualizacao/Versao.h"

namespace zunda::atualizacao {

namespace {

using json = nlohmann::json;

std::optional<json> objeto(std::string_view texto) {
    json j = json::parse(texto.begin(), texto.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

std::string texto(const json& j, const char* nome) {
    const auto it = j.find(nome);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<Manifesto> lerManifesto(std::string_view t) {
    const auto j = objeto(t);
    if (!j) return std::nullopt;
    Manifesto m;
    m.versao = texto(*j, "version");
    if (!lerVersao(m.versao)) return std::nullopt;
    m.notas = texto(*j, "notes");
    if (const auto p = j->find("platforms"); p != j->end() && p->is_object()) {
        for (const auto& [nome, valor] : p->items()) {
            if (!valor.is_object()) continue;
            PacoteNoManifesto pacote{texto(valor, "url"), texto(valor, "signature")};
            if (!pacote.url.empty() && !pacote.assinatura.empty()) m.plataformas.emplace(nome, std::move(pacote));
        }
    }
    return m;
}

std::optional<DescricaoDoPacote> lerDescricaoDoPacote(std::string_view t) {
    const auto j = objeto(t);
    if (!j) return std::nullopt;
    DescricaoDoPacote d{texto(*j, "produto"), texto(*j, "versao"), texto(*j, "plataforma")};
    if (d.produto.empty() || d.versao.empty() || d.plataforma.empty()) return std::nullopt;
    return d;
}

std::string plataformaDestePrograma() {
#if defined(__APPLE__)
    std::string r = "darwin";
#elif defined(_WIN32)
    std::string r = "windows";
#elif defined(__linux__)
    std::string r = "linux";
#else
    std::string r = "desconhecido";
#endif
#if defined(__x86_64__) || defined(_M_X64)
    return r + "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return r + "-aarch64";
#elif defined(__i386__)
    return r + "-i686";
#else
    return r + "-desconhecido";
#endif
}

}  // namespace zunda::atualizacao
