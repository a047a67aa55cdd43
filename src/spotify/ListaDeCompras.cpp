#include "spotify/ListaDeCompras.h"

#include "spotify/Cruzar.h"

namespace zunda::spotify {

namespace {

std::string campo(std::string_view t) {
    std::string r = "\"";
    // A title starting like a formula ("=HYPERLINK(…)", "+1", "-", "@") would run
    // as one in a spreadsheet: a leading apostrophe makes it text.
    if (!t.empty() && std::string_view("=+-@\t\r").find(t.front()) != std::string_view::npos) r += '\'';
    for (char c : t) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + '"';
}

}  // namespace

std::string listaDeCompras(const std::vector<FaixaCruzada>& cruzado) {
    std::string r =
        "\xEF\xBB\xBF"
        "artista;titulo;spotify;beatport";
    for (const FaixaCruzada& c : cruzado) {
        if (c.tenho) continue;
        std::string artistas;
        for (const auto& a : c.artistas)
            artistas += (artistas.empty() ? "" : ", ") + a;
        r +=
            "\n" + campo(artistas) + ";" + campo(c.titulo) + ";" + campo(c.link) + ";" + campo(ondeComprar(c).beatport);
    }
    return r;
}

std::string nomeDaListaDeCompras(std::string_view playlist) {
    std::string r = "faltam-";
    bool emTroca = false;
    for (char c : playlist) {
        const bool livre =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (livre) {
            r += c;
            emTroca = false;
        } else if (!emTroca) {
            r += '_';
            emTroca = true;
        }
    }
    return r + ".csv";
}

}  // namespace zunda::spotify
