#include "library/M3u8.h"

#include <cmath>

#include "library/ColecaoXml.h"

namespace zunda::library {

namespace {

std::string_view aparada(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string numaLinha(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace

std::vector<std::filesystem::path> lerM3u8(std::string_view texto, const std::filesystem::path& pasta) {
    if (texto.substr(0, 3) == "\xEF\xBB\xBF") texto.remove_prefix(3);
    std::vector<std::filesystem::path> r;
    while (!texto.empty()) {
        const std::size_t fim = texto.find('\n');
        const std::string_view linha = aparada(texto.substr(0, fim));
        texto.remove_prefix(fim == std::string_view::npos ? texto.size() : fim + 1);
        if (linha.empty() || linha.front() == '#' || linha.find('\0') != std::string_view::npos) continue;
        if (linha.substr(0, 5) == "file:" || linha.substr(0, 5) == "FILE:") {
            if (const auto caminho = caminhoDaLocalizacao(linha)) r.emplace_back(*caminho);
            continue;
        }
        // Another scheme (a stream's URL) names no file here.
        if (linha.find("://") != std::string_view::npos) continue;
        const std::filesystem::path p{std::string(linha)};
        r.push_back((p.is_absolute() ? p : pasta / p).lexically_normal());
    }
    return r;
}

M3u8 escreverM3u8(const std::vector<std::shared_ptr<Faixa>>& faixas) {
    M3u8 r;
    r.texto = "#EXTM3U\n";
    for (const auto& f : faixas) {
        if (f->caminho.find_first_of("\r\n") != std::string::npos) {
            ++r.deFora;
            continue;
        }
        const long segundos = f->duracao > 0 ? std::lround(f->duracao) : -1;
        r.texto += "#EXTINF:" + std::to_string(segundos) + "," +
                   numaLinha(f->artista.empty() ? f->titulo : f->artista + " - " + f->titulo) + "\n" + f->caminho +
                   "\n";
    }
    return r;
}

}  // namespace zunda::library
