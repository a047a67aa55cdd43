#include "library/Importacao.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <system_error>

#include "platform/Texto.h"

namespace zunda::library {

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

std::vector<std::filesystem::path> musicasEm(const std::filesystem::path& caminho) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(caminho, ec)) return {caminho};
    std::vector<fs::path> r;
    // Links to folders are not followed: a link back up would walk forever.
    fs::recursive_directory_iterator it(caminho, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ec2;
        if (it->is_regular_file(ec2) && extensaoAceita(it->path().filename().string())) r.push_back(it->path());
    }
    std::sort(r.begin(), r.end());
    return r;
}

}  // namespace zunda::library
