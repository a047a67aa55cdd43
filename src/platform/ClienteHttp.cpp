#include "platform/ClienteHttp.h"

namespace zunda::platform {

namespace {

bool livre(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string codificar(std::string_view texto, std::string_view tambemLivres) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string r;
    r.reserve(texto.size());
    for (unsigned char c : texto) {
        if (livre(c) || (c != 0 && tambemLivres.find(static_cast<char>(c)) != std::string_view::npos)) {
            r += static_cast<char>(c);
        } else {
            r += '%';
            r += kHex[c >> 4];
            r += kHex[c & 15];
        }
    }
    return r;
}

int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string codificarParaUrl(std::string_view texto) {
    return codificar(texto, {});
}

std::string codificarComponenteUri(std::string_view texto) {
    return codificar(texto, "!'()*");
}

std::string decodificarDeUrl(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '+') {
            r += ' ';
        } else if (c == '%' && i + 2 < texto.size() && valorHex(texto[i + 1]) >= 0 && valorHex(texto[i + 2]) >= 0) {
            r += static_cast<char>(valorHex(texto[i + 1]) * 16 + valorHex(texto[i + 2]));
            i += 2;
        } else {
            r += c;  // a stray "%" stays as it is
        }
    }
    return r;
}

std::string formulario(const std::vector<std::pair<std::string, std::string>>& campos) {
    std::string r;
    for (const auto& [nome, valor] : campos) {
        if (!r.empty()) r += '&';
        r += codificarParaUrl(nome) + '=' + codificarParaUrl(valor);
    }
    return r;
}

std::vector<std::pair<std::string, std::string>> lerQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> r;
    while (!query.empty()) {
        const std::size_t fim = query.find('&');
        const std::string_view par = query.substr(0, fim);
        query = fim == std::string_view::npos ? std::string_view() : query.substr(fim + 1);
        if (par.empty()) continue;
        const std::size_t igual = par.find('=');
        if (igual == std::string_view::npos) {
            r.emplace_back(decodificarDeUrl(par), std::string());
        } else {
            r.emplace_back(decodificarDeUrl(par.substr(0, igual)), decodificarDeUrl(par.substr(igual + 1)));
        }
    }
    return r;
}

bool enderecoSeguro(std::string_view u) {
    if (u.starts_with("https://")) return u.size() > 8;
    for (const std::string_view local : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        if (u.starts_with(local) && (u.size() == local.size() || u[local.size()] == ':' || u[local.size()] == '/'))
            return true;
    }
    return false;
}

}  // namespace zunda::platform
