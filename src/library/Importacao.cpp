#include "library/Importacao.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <system_error>

#include "platform/Texto.h"

namespace zunda::library {

namespace {

std::string aparar(std::string_view s) {
    const auto branco = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && branco(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && branco(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

bool extensaoAceita(std::string_view nome) {
    static constexpr std::array<std::string_view, 8> kAceitas = {"mp3", "wav", "aif",  "aiff",
                                                                 "m4a", "aac", "flac", "ogg"};
    const auto ponto = nome.rfind('.');
    if (ponto == std::string_view::npos) return false;
    const std::string ext = platform::minusculas(nome.substr(ponto + 1));
    return std::find(kAceitas.begin(), kAceitas.end(), ext) != kAceitas.end();
}

std::string montarChave(std::string_view nome, std::int64_t tamanho, std::int64_t modificadoMs) {
    return std::string(nome) + "|" + std::to_string(tamanho) + "|" + std::to_string(modificadoMs);
}

std::optional<Identidade> identificar(const std::filesystem::path& arquivo) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(arquivo, ec)) return std::nullopt;
    const auto tamanho = std::filesystem::file_size(arquivo, ec);
    if (ec) return std::nullopt;
    const auto quando = std::filesystem::last_write_time(arquivo, ec);
    if (ec) return std::nullopt;
    using namespace std::chrono;
    Identidade id;
    id.nome = arquivo.filename().string();
    id.tamanho = static_cast<std::int64_t>(tamanho);
    id.modificadoMs = floor<milliseconds>(file_clock::to_sys(quando)).time_since_epoch().count();
    id.chave = montarChave(id.nome, id.tamanho, id.modificadoMs);
    return id;
}

NomeDaFaixa tituloDoNome(std::string_view nome) {
    if (const auto ponto = nome.rfind('.'); ponto != std::string_view::npos) nome = nome.substr(0, ponto);
    constexpr std::string_view kSeparador = " - ";
    const auto primeiro = nome.find(kSeparador);
    if (primeiro == std::string_view::npos) return {aparar(nome), {}};
    std::string_view resto = nome.substr(primeiro + kSeparador.size());
    if (const auto segundo = resto.find(kSeparador); segundo != std::string_view::npos)
        resto = resto.substr(0, segundo);
    return {aparar(resto), aparar(nome.substr(0, primeiro))};
}

}  // namespace zunda::library
