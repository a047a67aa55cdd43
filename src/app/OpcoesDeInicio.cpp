#include "app/OpcoesDeInicio.h"

#include <string_view>

#include "platform/Texto.h"

namespace zunda::app {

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
