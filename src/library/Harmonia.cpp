#include "library/Harmonia.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zunda::library {

namespace {

struct Camelot {
    int numero;
    char letra;
};

std::optional<Camelot> lerCamelot(std::string_view c) {
    if (c.size() < 2 || c.size() > 3) return std::nullopt;
    const char letra = c.back();
    if (letra != 'A' && letra != 'B') return std::nullopt;
    int n = 0;
    for (char d : c.substr(0, c.size() - 1)) {
        if (d < '0' || d > '9') return std::nullopt;
        n = n * 10 + (d - '0');
    }
    if (n < 1 || n > 12) return std::nullopt;
    return Camelot{n, letra};
}

std::optional<Camelot> camelotDa(const Faixa& f) {
    const Tom* tom = f.tomConhecido();
    if (!tom) return std::nullopt;
    return lerCamelot(tom->camelot);
}

double parteDoTom(const Faixa& ref, const Faixa& f) {
    const auto a = camelotDa(ref);
    const auto b = camelotDa(f);
    if (!a || !b) return 0;
    const bool mesmaLetra = a->letra == b->letra;
    const int d = ((b->numero - a->numero) % 12 + 12) % 12;
    if (mesmaLetra && d == 0) return 40;
    if ((mesmaLetra && (d == 1 || d == 11)) || (!mesmaLetra && d == 0)) return 34;
    if (mesmaLetra && d == 2) return 22;  // two steps up the wheel only
    return 0;
}

double parteDoAndamento(double refBpm, double bpm) {
    // Half and double tempo count as a match.
    const double dif =
        std::min({std::abs(bpm / refBpm - 1), std::abs(2 * bpm / refBpm - 1), std::abs(bpm / (2 * refBpm) - 1)});
    if (dif <= 0.03) return 35;
    if (dif <= 0.06) return 35 * (1 - (dif - 0.03) / 0.03);
    return 0;
}

double parteDaEnergia(int refEnergia, int energia) {
    const int de = (energia > 0 ? energia : 5) - (refEnergia > 0 ? refEnergia : 5);
    if (de == 0 || de == 1) return 25;
    if (std::abs(de) <= 2) return 15;
    return 5;
}

}  // namespace

int notaDeMix(const Faixa* ref, const Faixa* f) {
    if (!ref || !f || ref == f || ref->bpm == 0 || f->bpm == 0) return 0;
    if (!ref->chave.empty() && ref->chave == f->chave) return 0;
    const double nota =
        parteDoTom(*ref, *f) + parteDoAndamento(ref->bpm, f->bpm) + parteDaEnergia(ref->energia, f->energia);
    return static_cast<int>(std::floor(nota + 0.5));
}

bool compativel(std::string_view a, std::string_view b) {
    const auto x = lerCamelot(a);
    const auto y = lerCamelot(b);
    if (!x || !y) return false;
    const int d = std::abs(x->numero - y->numero);
    if (x->letra == y->letra) return d == 0 || d == 1 || d == 11;
    return d == 0;
}

}  // namespace zunda::library
