#include "atualizacao/Assinatura.h"

#include <algorithm>
#include <vector>

#include "platform/Base64.h"
#include "platform/Texto.h"

namespace zunda::atualizacao {

namespace {

constexpr std::string_view kComentario = "untrusted comment:";
constexpr std::string_view kComentarioConfiavel = "trusted comment: ";

// The file's lines, without CR; nothing when the text is not base64 of a file
// that starts with the untrusted comment.
std::optional<std::vector<std::string>> linhas(std::string_view base64DoArquivo) {
    const auto bytes = platform::deBase64(platform::aparado(base64DoArquivo));
    if (!bytes) return std::nullopt;
    const std::string texto(bytes->begin(), bytes->end());
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < texto.size()) {
        std::size_t fim = texto.find('\n', i);
        if (fim == std::string::npos) fim = texto.size();
        std::string l = texto.substr(i, fim - i);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        r.push_back(std::move(l));
        i = fim + 1;
    }
    while (!r.empty() && r.back().empty())
        r.pop_back();
    if (r.size() < 2 || !r[0].starts_with(kComentario)) return std::nullopt;
    return r;
}

template <std::size_t N>
bool copiar(const std::vector<std::uint8_t>& de, std::size_t inicio, std::array<std::uint8_t, N>& para) {
    if (de.size() < inicio + N) return false;
    std::copy_n(de.begin() + static_cast<std::ptrdiff_t>(inicio), N, para.begin());
    return true;
}

}  // namespace

std::optional<ChavePublica> lerChavePublica(std::string_view base64DoArquivo) {
    const auto l = linhas(base64DoArquivo);
    if (!l || l->size() != 2) return std::nullopt;
    const auto b = platform::deBase64((*l)[1]);
    if (!b || b->size() != 42 || (*b)[0] != 'E' || (*b)[1] != 'd') return std::nullopt;
    ChavePublica k;
    copiar(*b, 2, k.id);
    copiar(*b, 10, k.chave);
    return k;
}

std::optional<Assinatura> lerAssinatura(std::string_view base64DoArquivo) {
    const auto l = linhas(base64DoArquivo);
    if (!l || (l->size() != 2 && l->size() != 4)) return std::nullopt;
    const auto b = platform::deBase64((*l)[1]);
    if (!b || b->size() != 74 || (*b)[0] != 'E' || ((*b)[1] != 'd' && (*b)[1] != 'D')) return std::nullopt;
    Assinatura a;
    a.resumo = (*b)[1] == 'D';
    copiar(*b, 2, a.idDaChave);
    copiar(*b, 10, a.assinatura);
    if (l->size() == 4) {
        if (!(*l)[2].starts_with(kComentarioConfiavel)) return std::nullopt;
        a.comentarioConfiavel = (*l)[2].substr(kComentarioConfiavel.size());
        const auto g = platform::deBase64((*l)[3]);
        if (!g || g->size() != 64) return std::nullopt;
        copiar(*g, 0, a.assinaturaGlobal);
    }
    return a;
}

std::string verificar(platform::Cripto& cripto, const ChavePublica& chave, const Assinatura& assinatura,
                      std::string_view pacote) {
    if (assinatura.idDaChave != chave.id) return "assinatura de outra chave";
    bool ok = false;
    if (assinatura.resumo) {
        const auto resumo = cripto.blake2b512(pacote);
        ok = cripto.verificarEd25519(chave.chave, assinatura.assinatura,
                                     std::string_view(reinterpret_cast<const char*>(resumo.data()), resumo.size()));
    } else {
        ok = cripto.verificarEd25519(chave.chave, assinatura.assinatura, pacote);
    }
    if (!ok) return "a assinatura não confere com o pacote";
    if (assinatura.comentarioConfiavel) {
        std::string global(reinterpret_cast<const char*>(assinatura.assinatura.data()), assinatura.assinatura.size());
        global += *assinatura.comentarioConfiavel;
        if (!cripto.verificarEd25519(chave.chave, assinatura.assinaturaGlobal, global))
            return "o comentário da assinatura foi alterado";
    }
    return {};
}

}  // namespace zunda::atualizacao
