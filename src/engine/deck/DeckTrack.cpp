#include "engine/deck/DeckTrack.h"

#include <regex>

namespace zunda::engine {

namespace {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\n\r\f\v");
    return s.substr(first, last - first + 1);
}

}  // namespace

NomeDaFaixa parseName(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    const std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);

    static const std::regex separator(R"([[:space:]]+-[[:space:]]+)");
    // Split by hand: the token iterator drops an empty last part ("A - ").
    std::vector<std::string> parts;
    auto from = base.cbegin();
    std::smatch m;
    while (std::regex_search(from, base.cend(), m, separator)) {
        parts.emplace_back(from, m[0].first);
        from = m[0].second;
    }
    parts.emplace_back(from, base.cend());
    if (parts.size() < 2) return {"", base};
    std::string rest = parts[1];
    for (std::size_t i = 2; i < parts.size(); ++i) rest += " - " + parts[i];
    return {trim(parts[0]), trim(rest)};
}

}  // namespace zunda::engine
