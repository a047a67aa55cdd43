#include "devices/PassosFx.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zunda::devices {

namespace {

constexpr EfeitoBeat kEfeitos[] = {
    {"delay", "DELAY", {}, 0, 9, 5},
    {"echo", "ECHO", {}, 0, 9, 5},
    {"pingpong", "PING PONG", {}, 0, 9, 3},
    {"spiral", "SPIRAL", {}, 0, 9, 5},
    {"reverb", "REVERB", PCT_REVERB, 0, 0, 4},
    {"trans", "TRANS", {}, 0, 9, 3},
    {"filter", "FILTER", {}, 2, 11, 7},
    {"flanger", "FLANGER", {}, 2, 11, 7},
    {"phaser", "PHASER", {}, 2, 11, 7},
    {"pitch", "PITCH", PCT_PITCH, 0, 0, 6},
    {"sliproll", "SLIP ROLL", {}, 0, 9, 3},
    {"roll", "ROLL", {}, 0, 9, 3},
    {"vinylbrake", "VINYL BRAKE", {}, 0, 9, 5},
    {"helix", "HELIX", {}, 0, 9, 5},
};

std::optional<double> lerNumero(const std::string& s) {
    double v = 0;
    const char* fim = s.data() + s.size();
    auto [p, erro] = std::from_chars(s.data(), fim, v);
    if (erro != std::errc() || p != fim) return std::nullopt;
    return v;
}

}  // namespace

std::span<const EfeitoBeat> EFEITOS_BEAT() {
    return kEfeitos;
}

const EfeitoBeat* efeitoBeat(std::string_view id) {
    for (const EfeitoBeat& e : kEfeitos)
        if (e.id == id) return &e;
    return nullptr;
}

std::optional<int> indicePasso(const EfeitoBeat& e, const Valor& v) {
    if (e.porcentagem()) {
        std::optional<double> n;
        if (const double* d = comoNumero(v)) n = *d;
        if (const std::string* s = comoTexto(v)) n = lerNumero(*s);
        if (!n) return std::nullopt;
        for (size_t i = 0; i < e.porcentos.size(); ++i)
            if (e.porcentos[i] == *n) return static_cast<int>(i);
        return std::nullopt;
    }
    std::optional<int> achado;
    for (size_t i = 0; i < BEATS.size() && !achado; ++i) {
        if (const std::string* s = comoTexto(v)) {
            const auto n = lerNumero(*s);
            if (*s == BEATS[i].rotulo || (n && *n == BEATS[i].fracao)) achado = static_cast<int>(i);
        } else if (const double* d = comoNumero(v)) {
            if (*d == BEATS[i].fracao) achado = static_cast<int>(i);
        }
    }
    if (!achado) return std::nullopt;
    return std::clamp(*achado, e.primeiro, e.ultimo);
}

Valor rotuloPasso(const EfeitoBeat& e, int indice) {
    if (e.porcentagem()) {
        const int i = std::clamp(indice, 0, static_cast<int>(e.porcentos.size()) - 1);
        return e.porcentos[static_cast<size_t>(i)];
    }
    return std::string(BEATS[static_cast<size_t>(std::clamp(indice, e.primeiro, e.ultimo))].rotulo);
}

std::optional<double> fracaoPasso(const EfeitoBeat& e, int indice) {
    if (e.porcentagem()) return std::nullopt;
    return BEATS[static_cast<size_t>(std::clamp(indice, e.primeiro, e.ultimo))].fracao;
}

}  // namespace zunda::devices
