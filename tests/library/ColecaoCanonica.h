#pragma once
// One line per stored track with everything a save must keep, so the kill test
// can compare what the child acknowledged with what the store holds.

#include <cstdio>
#include <map>
#include <string>

#include "library/Faixa.h"

namespace zunda::testing {

inline std::string canonica(const library::Faixa& f) {
    char num[64];
    std::string s = f.chave + "\t" + f.estado;
    std::snprintf(num, sizeof num, "\t%.3f\t%.3f\t%lld", f.bpm, f.primeiroMs, static_cast<long long>(f.ordem));
    s += num;
    for (const library::HotCue& c : f.hotCues) {
        std::snprintf(num, sizeof num, "\th%d@%.3f", c.hot, c.ms);
        s += num + c.nome;
    }
    for (const library::MemoriaCue& m : f.memoria) {
        std::snprintf(num, sizeof num, "\tm@%.3f", m.ms);
        s += num;
    }
    return s + (f.temOndas ? "\tondas" : "\tsem-ondas");
}

// chave -> canonical line.
using ColecaoCanonica = std::map<std::string, std::string>;

}  // namespace zunda::testing
