#include "atualizacao/Versao.h"

#include <algorithm>

namespace zunda::atualizacao {

namespace {

bool digitos(std::string_view s) {
    return !s.empty() && s.size() <= 18 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t numero(std::string_view s) {
    std::uint64_t v = 0;
    for (char c : s)
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    return v;
}

std::vector<std::string_view> partes(std::string_view s) {
    std::vector<std::string_view> r;
    std::size_t i = 0;
    for (;;) {
        const std::size_t p = s.find('.', i);
        r.push_back(s.substr(i, p == std::string_view::npos ? std::string_view::npos : p - i));
        if (p == std::string_view::npos) return r;
        i = p + 1;
    }
}

int compararIdentificador(const std::string& a, const std::string& b) {
    const bool na = digitos(a), nb = digitos(b);
    if (na && nb) {
        const auto x = numero(a), y = numero(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (na != nb) return na ? -1 : 1;  // numbers come before words
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::optional<Versao> lerVersao(std::string_view texto) {
    if (texto.starts_with('v') || texto.starts_with('V')) texto.remove_prefix(1);
    if (const auto mais = texto.find('+'); mais != std::string_view::npos) texto = texto.substr(0, mais);
    Versao v;
    std::string_view pre;
    if (const auto traco = texto.find('-'); traco != std::string_view::npos) {
        pre = texto.substr(traco + 1);
        texto = texto.substr(0, traco);
        if (pre.empty()) return std::nullopt;
    }
    for (std::string_view p : partes(texto)) {
        if (!digitos(p)) return std::nullopt;
        v.numeros.push_back(numero(p));
    }
    if (!pre.empty()) {
        for (std::string_view p : partes(pre)) {
            const bool valido = !p.empty() && std::all_of(p.begin(), p.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
            });
            if (!valido) return std::nullopt;
            v.preLancamento.emplace_back(p);
        }
    }
    return v;
}

int comparar(const Versao& a, const Versao& b) {
    const std::size_t n = std::max(a.numeros.size(), b.numeros.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t x = i < a.numeros.size() ? a.numeros[i] : 0;
        const std::uint64_t y = i < b.numeros.size() ? b.numeros[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.preLancamento.empty() || b.preLancamento.empty()) {
        if (a.preLancamento.empty() == b.preLancamento.empty()) return 0;
        return a.preLancamento.empty() ? 1 : -1;  // the release comes after its pre-releases
    }
    const std::size_t m = std::min(a.preLancamento.size(), b.preLancamento.size());
    for (std::size_t i = 0; i < m; ++i) {
        if (const int c = compararIdentificador(a.preLancamento[i], b.preLancamento[i]); c != 0) return c;
    }
    if (a.preLancamento.size() == b.preLancamento.size()) return 0;
    return a.preLancamento.size() < b.preLancamento.size() ? -1 : 1;
}

bool maisNova(std::string_view candidata, std::string_view atual) {
    const auto c = lerVersao(candidata);
    const auto a = lerVersao(atual);
    return c && a && comparar(*c, *a) > 0;
}

}  // namespace zunda::atualizacao
