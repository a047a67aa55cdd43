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

// "850x960": two whole numbers from 200 to 10000; nothing for anything else.
std::optional<TamanhoDaJanela> tamanho(const std::string& texto) {
    const std::size_t x = texto.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto numero = [](std::string_view t) -> std::optional<int> {
        int v = 0;
        const auto [onde, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (t.empty() || erro != std::errc() || onde != t.data() + t.size() || v < 200 || v > 10000)
            return std::nullopt;
        return v;
    };
    const auto l = numero(std::string_view(texto).substr(0, x));
    const auto a = numero(std::string_view(texto).substr(x + 1));
    if (!l || !a) return std::nullopt;
    return TamanhoDaJanela{*l, *a};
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
        // A switch's value read by `ler`; what `ler` refuses becomes the error.
        auto lido = [&](auto& destino, auto ler, const char* senao) {
            destino = ler(i + 1 < argumentos.size() ? argumentos[i + 1] : std::string());
            if (destino) {
                ++i;
            } else {
                o.erro = a + senao;
            }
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
            lido(o.sairApos, segundos, " precisa de um número de segundos maior que zero");
        } else if (a == "--medir-quadros") {
            valor(o.medirQuadros);
        } else if (a == "--importar") {
            valor(o.importar);
        } else if (a == "--exportar") {
            valor(o.exportar);
        } else if (a == "--tamanho") {
            lido(o.tamanho, tamanho, " precisa de LARGURAxALTURA em pixels, de 200 a 10000 (por exemplo 850x960)");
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
