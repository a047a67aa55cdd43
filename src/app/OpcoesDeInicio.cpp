#include "app/OpcoesDeInicio.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "platform/Texto.h"

namespace zunda::app {

namespace {

// A positive, finite number of seconds ("8", "2.5"); nothing for anything else.
std::optional<double> segundos(const std::string& texto) {
    if (texto.empty()) return std::nullopt;
    double v = 0;
    const char* fim = texto.data() + texto.size();
    const auto [onde, erro] = std::from_chars(texto.data(), fim, v);
    if (erro != std::errc() || onde != fim || !std::isfinite(v) || v <= 0) return std::nullopt;
    return v;
}

}  // namespace

OpcoesDeInicio lerOpcoes(const std::vector<std::string>& argumentos, const char* mudoNoAmbiente) {
    OpcoesDeInicio o;
    if (mudoNoAmbiente && *mudoNoAmbiente && std::string_view(mudoNoAmbiente) != "0") o.mudo = true;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        auto valor = [&](std::optional<std::string>& destino) {
            if (i + 1 >= argumentos.size() || argumentos[i + 1].empty()) {
                o.erro = a + " precisa de um arquivo";
                return;
            }
            destino = argumentos[++i];
        };
        if (a == "--mudo") {
            o.mudo = true;
        } else if (a == "--captura") {
            valor(o.captura);
            // A picture always carries its extension, so no capture ends up as a nameless file.
            if (o.captura && !platform::minusculas(*o.captura).ends_with(".png"))
                o.erro = "--captura grava PNG: o nome precisa terminar em .png";
        } else if (a == "--gravar") {
            valor(o.gravar);
        } else if (a == "--deck1") {
            valor(o.deck1);
        } else if (a == "--deck2") {
            valor(o.deck2);
        } else if (a == "--tocar") {
            o.tocar = true;
        } else if (a == "--sair-apos") {
            o.sairApos = segundos(i + 1 < argumentos.size() ? argumentos[i + 1] : std::string());
            if (!o.sairApos) {
                o.erro = a + " precisa de um número de segundos maior que zero";
            } else {
                ++i;
            }
        } else if (a == "--help" || a == "-h") {
            o.ajuda = true;
        } else if (a == "--version") {
            o.versao = true;
        } else {
            o.erro = "opção desconhecida: " + a;
        }
        if (!o.erro.empty()) break;
    }
    return o;
}

bool haTela(const char* plataformaQt, const char* display, const char* wayland) {
#if defined(__APPLE__) || defined(_WIN32)
    (void)plataformaQt;
    (void)display;
    (void)wayland;
    return true;
#else
    auto definido = [](const char* v) { return v && *v; };
    if (definido(plataformaQt)) {
        const std::string_view p(plataformaQt);
        // Platforms that need no display server.
        if (p.starts_with("offscreen") || p.starts_with("minimal") || p.starts_with("vnc") || p.starts_with("eglfs") ||
            p.starts_with("linuxfb"))
            return true;
        if (p.starts_with("wayland")) return definido(wayland);
        if (p.starts_with("xcb")) return definido(display);
    }
    return definido(display) || definido(wayland);
#endif
}

}  // namespace zunda::app
