// Reads the collection XML (layout in ColecaoXml.h) into plain records.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>

#include "library/ColecaoXml.h"

namespace zunda::library {

namespace {

constexpr std::size_t kMaisFaixas = 2'000'000;

double numero(const pugi::xml_node& n, const char* nome, double padrao = 0) {
    const char* t = n.attribute(nome).value();
    while (*t == ' ')
        ++t;
    double v = padrao;
    const char* fim = t + std::char_traits<char>::length(t);
    const auto r = std::from_chars(t, fim, v);
    if (r.ec != std::errc() || !std::isfinite(v)) return padrao;
    return v;
}

int inteiro(const pugi::xml_node& n, const char* nome, int padrao = 0) {
    const double v = numero(n, nome, padrao);
    return v >= -2e9 && v <= 2e9 ? static_cast<int>(std::lround(v)) : padrao;
}

std::string texto(const pugi::xml_node& n, const char* nome) {
    return n.attribute(nome).value();
}

std::optional<std::uint32_t> corHex(std::string_view t) {
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t.remove_prefix(2);
    else if (!t.empty() && t[0] == '#')
        t.remove_prefix(1);
    std::uint32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || v > 0xFFFFFF) return std::nullopt;
    return v;
}

int hexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

FaixaXml faixa(const pugi::xml_node& t) {
    FaixaXml f;
    f.id = texto(t, "TrackID");
    f.local = texto(t, "Location");
    f.caminho = caminhoDaLocalizacao(f.local).value_or("");
    f.nome = texto(t, "Name");
    f.artista = texto(t, "Artist");
    f.album = texto(t, "Album");
    f.genero = texto(t, "Genre");
    f.tipo = texto(t, "Kind");
    f.comentario = texto(t, "Comments");
    f.tom = texto(t, "Tonality");
    f.tamanho = static_cast<std::int64_t>(std::max(0.0, numero(t, "Size")));
    f.duracaoS = std::max(0.0, numero(t, "TotalTime"));
    f.ano = inteiro(t, "Year");
    f.numero = inteiro(t, "TrackNumber");
    f.bpmMedio = std::max(0.0, numero(t, "AverageBpm"));
    f.bitrate = inteiro(t, "BitRate");
    f.sampleRate = inteiro(t, "SampleRate");
    f.nota = std::clamp(inteiro(t, "Rating") / 51, 0, 5);
    if (t.attribute("Colour")) f.cor = corHex(t.attribute("Colour").value());
    // Beyond what music can measure is damage, not a loudness.
    if (const double l = numero(t, "Loudness", 1); l >= -70 && l <= 0) f.loudness = l;
    for (const pugi::xml_node& m : t.children("TEMPO")) {
        TempoXml x;
        x.inicioS = numero(m, "Inizio");
        x.bpm = numero(m, "Bpm");
        x.metro = m.attribute("Metro") ? texto(m, "Metro") : "4/4";
        x.batida = std::clamp(inteiro(m, "Battito", 1), 1, 16);
        if (x.bpm > 0 && x.bpm < 1000 && x.inicioS >= 0) f.tempos.push_back(std::move(x));
    }
    for (const pugi::xml_node& m : t.children("POSITION_MARK")) {
        MarcaXml x;
        x.nome = texto(m, "Name");
        x.tipo = inteiro(m, "Type");
        x.inicioS = numero(m, "Start", -1);
        if (m.attribute("End")) x.fimS = numero(m, "End");
        x.num = inteiro(m, "Num", -1);
        if (m.attribute("Red") && m.attribute("Green") && m.attribute("Blue")) {
            const auto canal = [&](const char* c) {
                return static_cast<std::uint32_t>(std::clamp(inteiro(m, c), 0, 255));
            };
            x.rgb = canal("Red") << 16 | canal("Green") << 8 | canal("Blue");
        }
        if (x.inicioS >= 0) f.marcas.push_back(std::move(x));
    }
    return f;
}

void no(const pugi::xml_node& n, NoXml& saida, int profundidade) {
    if (profundidade > kMaiorProfundidade)
        throw ErroDeXml("as pastas de playlists passam de " + std::to_string(kMaiorProfundidade) + " níveis");
    saida.nome = texto(n, "Name");
    saida.pasta = inteiro(n, "Type") == 0;
    if (!saida.pasta) {
        saida.porLocal = inteiro(n, "KeyType") == 1;
        for (const pugi::xml_node& t : n.children("TRACK"))
            saida.chaves.push_back(texto(t, "Key"));
        return;
    }
    for (const pugi::xml_node& filho : n.children("NODE")) {
        saida.filhos.emplace_back();
        no(filho, saida.filhos.back(), profundidade + 1);
    }
}

}  // namespace

std::optional<std::string> caminhoDaLocalizacao(std::string_view uri) {
    constexpr std::string_view kEsquema = "file://";
    if (uri.size() < kEsquema.size()) return std::nullopt;
    for (std::size_t i = 0; i < kEsquema.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(uri[i])) != kEsquema[i]) return std::nullopt;
    uri.remove_prefix(kEsquema.size());
    // The host: empty or localhost; any other names a machine we cannot read from.
    const std::size_t barra = uri.find('/');
    if (barra == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, barra);
    if (!host.empty() && host != "localhost") return std::nullopt;
    uri.remove_prefix(barra);
    std::string caminho;
    caminho.reserve(uri.size());
    for (std::size_t i = 0; i < uri.size(); ++i) {
        char c = uri[i];
        if (c == '%') {
            if (i + 2 >= uri.size()) return std::nullopt;
            const int a = hexa(uri[i + 1]);
            const int b = hexa(uri[i + 2]);
            if (a < 0 || b < 0) return std::nullopt;
            c = static_cast<char>(a * 16 + b);
            i += 2;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
        caminho.push_back(c);
    }
    // "/C:/Music/…" is a Windows drive: not a path on this machine.
    if (caminho.size() < 2 || caminho[0] != '/' || (caminho.size() > 2 && caminho[2] == ':')) return std::nullopt;
    return caminho;
}

ColecaoXml lerColecaoXml(std::string_view texto) {
    if (texto.size() > kMaiorXml)
        throw ErroDeXml("o arquivo passa de " + std::to_string(kMaiorXml >> 20) + " MB; não parece uma coleção");
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_buffer(texto.data(), texto.size(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_auto);
    if (!r) {
        throw ErroDeXml(std::string("o XML está quebrado perto do byte ") + std::to_string(r.offset) + " (" +
                        r.description() + ")");
    }
    const pugi::xml_node raiz = doc.child("DJ_PLAYLISTS");
    if (!raiz) throw ErroDeXml("não é uma coleção em XML: falta o elemento DJ_PLAYLISTS");
    ColecaoXml c;
    for (const pugi::xml_node& t : raiz.child("COLLECTION").children("TRACK")) {
        if (c.faixas.size() >= kMaisFaixas) throw ErroDeXml("o arquivo tem músicas demais para uma coleção");
        c.faixas.push_back(faixa(t));
    }
    const pugi::xml_node topo = raiz.child("PLAYLISTS").child("NODE");
    if (topo) no(topo, c.raiz, 0);
    c.raiz.pasta = true;
    return c;
}

}  // namespace zunda::library
