#pragma once
// Release versions as the update check compares them: dotted numbers
// ("0.1.1", a leading "v" allowed, missing parts read as 0), optionally a
// pre-release after "-" that comes before its release ("0.2.0-beta.2" <
// "0.2.0"), compared part by part as Semantic Versioning does; build
// metadata after "+" is ignored.
//
// Thread rules: any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zunda::atualizacao {

struct Versao {
    std::vector<std::uint64_t> numeros;
    std::vector<std::string> preLancamento;  // empty for a release
};

// Nothing when the text is not a version.
std::optional<Versao> lerVersao(std::string_view texto);
// Negative when a < b, zero when equal, positive when a > b.
int comparar(const Versao& a, const Versao& b);
// Whether `candidata` is a readable version newer than the readable `atual`.
bool maisNova(std::string_view candidata, std::string_view atual);

}  // namespace zunda::atualizacao
