// Writes the collection XML (layout in ColecaoXml.h). Numbers are written with
// a decimal point whatever the program's locale.

#include <charconv>
#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

#include "library/ColecaoXml.h"

namespace zunda::library {

namespace {

std::string decimal(double v, int casas) {
    char b[64];
    const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, casas);
    return r.ec == std::errc() ? std::string(b, r.ptr) : std::string("0");
}

void por(pugi::xml_node& n, const char* nome, const std::string& v) {
    n.append_attribute(nome).set_value(v.c_str());
}

void por(pugi::xml_node& n, const char* nome, std::int64_t v) {
    por(n, nome, std::to_string(v));
}

std::string hex(std::uint32_t rgb) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%06X", rgb & 0xFFFFFF);
    return b;
}

void faixa(pugi::xml_node& colecao, const FaixaXml& f) {
    pugi::xml_node t = colecao.append_child("TRACK");
    por(t, "TrackID", f.id);
    por(t, "Name", f.nome);
    por(t, "Artist", f.artista);
    por(t, "Album", f.album);
    por(t, "Genre", f.genero);
    por(t, "Kind", f.tipo);
    por(t, "Size", f.tamanho);
    por(t, "TotalTime", static_cast<std::int64_t>(f.duracaoS + 0.5));
    por(t, "Year", f.ano);
    por(t, "TrackNumber", f.numero);
    por(t, "AverageBpm", decimal(f.bpmMedio, 2));
    por(t, "BitRate", f.bitrate);
    por(t, "SampleRate", f.sampleRate);
    por(t, "Comments", f.comentario);
    por(t, "Rating", std::int64_t{f.nota} * 51);
    por(t, "Location", f.local.empty() ? localizacaoDoCaminho(f.caminho) : f.local);
    por(t, "Tonality", f.tom);
    if (f.cor) por(t, "Colour", hex(*f.cor));
    if (f.loudness) por(t, "Loudness", decimal(*f.loudness, 1));
    for (const TempoXml& x : f.tempos) {
        pugi::xml_node m = t.append_child("TEMPO");
        por(m, "Inizio", decimal(x.inicioS, 3));
        por(m, "Bpm", decimal(x.bpm, 2));
        por(m, "Metro", x.metro);
        por(m, "Battito", x.batida);
    }
    for (const MarcaXml& x : f.marcas) {
        pugi::xml_node m = t.append_child("POSITION_MARK");
        por(m, "Name", x.nome);
        por(m, "Type", x.tipo);
        por(m, "Start", decimal(x.inicioS, 3));
        if (x.fimS) por(m, "End", decimal(*x.fimS, 3));
        por(m, "Num", x.num);
        if (x.rgb) {
            por(m, "Red", (*x.rgb >> 16) & 0xFF);
            por(m, "Green", (*x.rgb >> 8) & 0xFF);
            por(m, "Blue", *x.rgb & 0xFF);
        }
    }
}

void no(pugi::xml_node& pai, const NoXml& n) {
    pugi::xml_node x = pai.append_child("NODE");
    por(x, "Type", n.pasta ? 0 : 1);
    por(x, "Name", n.nome);
    if (n.pasta) {
        por(x, "Count", static_cast<std::int64_t>(n.filhos.size()));
        for (const NoXml& f : n.filhos)
            no(x, f);
        return;
    }
    por(x, "KeyType", n.porLocal ? 1 : 0);
    por(x, "Entries", static_cast<std::int64_t>(n.chaves.size()));
    for (const std::string& k : n.chaves) {
        pugi::xml_node t = x.append_child("TRACK");
        por(t, "Key", k);
    }
}

}  // namespace

std::string localizacaoDoCaminho(std::string_view caminho) {
    static constexpr char kHexa[] = "0123456789ABCDEF";
    std::string r = "file://localhost";
    for (const char c : caminho) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || c == '/') {
            r.push_back(c);
        } else {
            r.push_back('%');
            r.push_back(kHexa[u >> 4]);
            r.push_back(kHexa[u & 15]);
        }
    }
    return r;
}

std::string escreverColecaoXml(const ColecaoXml& c) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node raiz = doc.append_child("DJ_PLAYLISTS");
    raiz.append_attribute("Version") = "1.0.0";
    pugi::xml_node produto = raiz.append_child("PRODUCT");
    produto.append_attribute("Name") = "Zunda DJ";
    produto.append_attribute("Version") = "1";
    produto.append_attribute("Company") = "Zunda";
    pugi::xml_node colecao = raiz.append_child("COLLECTION");
    por(colecao, "Entries", static_cast<std::int64_t>(c.faixas.size()));
    for (const FaixaXml& f : c.faixas)
        faixa(colecao, f);
    pugi::xml_node listas = raiz.append_child("PLAYLISTS");
    NoXml topo = c.raiz;
    topo.pasta = true;
    topo.nome = "ROOT";
    no(listas, topo);
    std::ostringstream saida;
    doc.save(saida, "  ", pugi::format_default, pugi::encoding_utf8);
    return saida.str();
}

}  // namespace zunda::library
