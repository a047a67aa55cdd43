#include "drive/ManifestoDoPendrive.h"

#include <algorithm>
#include <charconv>

namespace zunda::drive {

namespace {

constexpr std::string_view kCabecalho = "zunda-arquivos 1";

bool hex(std::string_view s) {
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// "{size} {time} {path}"; anything else is ignored.
void lerMarca(std::string_view resto, ManifestoDoPendrive& m) {
    ManifestoDoPendrive::Marca marca;
    const char* fim = resto.data() + resto.size();
    auto [p, e] = std::from_chars(resto.data(), fim, marca.tamanho);
    if (e != std::errc() || p == fim || *p != ' ') return;
    auto [q, e2] = std::from_chars(p + 1, fim, marca.modificado);
    if (e2 != std::errc() || q == fim || *q != ' ') return;
    const std::string_view caminho(q + 1, static_cast<std::size_t>(fim - q - 1));
    if (ManifestoDoPendrive::nosso(caminho)) m.marcas[std::string(caminho)] = marca;
}

}  // namespace

bool ManifestoDoPendrive::nosso(std::string_view c) {
    if (c.empty() || c.front() != '/') return false;
    for (std::size_t i = 0; i < c.size();) {
        const std::size_t fim = std::min(c.find('/', i + 1), c.size());
        const std::string_view parte = c.substr(i + 1, fim - i - 1);
        if (parte.empty() || parte == "." || parte == "..") return false;
        i = fim;
    }
    if (c.find('\\') != std::string_view::npos || c.find('\0') != std::string_view::npos) return false;
    // "/Contents/{artist}/{file}"
    if (c.starts_with("/Contents/")) return std::count(c.begin(), c.end(), '/') == 3;
    // "/PIONEER/USBANLZ/Pxxx/xxxxxxxx/ANLZ0000.DAT" or .EXT
    constexpr std::string_view anlz = "/PIONEER/USBANLZ/P";
    if (c.size() != anlz.size() + 3 + 1 + 8 + 13 || !c.starts_with(anlz)) return false;
    const std::string_view resto = c.substr(anlz.size());
    return hex(resto.substr(0, 3)) && resto[3] == '/' && hex(resto.substr(4, 8)) &&
           (resto.substr(12) == "/ANLZ0000.DAT" || resto.substr(12) == "/ANLZ0000.EXT");
}

ManifestoDoPendrive ManifestoDoPendrive::deTexto(std::string_view texto) {
    ManifestoDoPendrive m;
    bool primeira = true;
    while (!texto.empty()) {
        const std::size_t fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        texto = fim == std::string_view::npos ? std::string_view{} : texto.substr(fim + 1);
        if (primeira) {
            // Another program's file of that name is not a list of ours.
            if (linha != kCabecalho) return {};
            primeira = false;
            continue;
        }
        if (linha.starts_with("~ ")) {
            lerMarca(linha.substr(2), m);
            continue;
        }
        if (linha.size() < 3 || linha[1] != ' ' || !nosso(linha.substr(2))) continue;
        if (linha[0] == '=') m.feitos.emplace(linha.substr(2));
        if (linha[0] == '+') m.pendentes.emplace(linha.substr(2));
    }
    return m;
}

std::string ManifestoDoPendrive::texto() const {
    std::string t(kCabecalho);
    t += '\n';
    for (const std::string& c : feitos)
        t += "= " + c + "\n";
    for (const std::string& c : pendentes)
        t += "+ " + c + "\n";
    for (const auto& [c, marca] : marcas) {
        if (feitos.count(c))
            t += "~ " + std::to_string(marca.tamanho) + " " + std::to_string(marca.modificado) + " " + c + "\n";
    }
    return t;
}

}  // namespace zunda::drive
