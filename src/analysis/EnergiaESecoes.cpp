#include "analysis/EnergiaESecoes.h"

// Energy on a fixed scale, so that a 7 means the same in every track: how loud
// the full parts are, how many attacks a second, how much low end, how bright, not
// how fast. Sections come from what changes in the music on the bar grid: the
// level of the kick and bass band, the overall level, the high band and the
// harmony, compared four bars before and after every fourth bar line from bar 1.
// A break keeps its loudness but loses its kick and bass; a drop brings them back.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "analysis/CromaCurto.h"
#include "analysis/EnergiaEmBlocos.h"
#include "analysis/Numeros.h"

namespace zunda::analysis {

namespace {

double dB(double v) {
    return 20 * std::log10(v + 1e-9);
}
double c01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// What a stretch of bars sounds like.
// The change in the harmony's motion within the bars that counts as a new part.
constexpr double kMovimento = 0.12;

struct Trecho {
    double grave = 0, cheio = 0, agudo = 0;  // dB
    std::array<double, 12> croma{};
    double movimento = 0;  // how much the harmony moves from frame to frame (a riff, an arpeggio)
};

}  // namespace

EnergiaESecoes energiaESecoes(std::span<const float> x, double sr, double bpm, double primeiroMs) {
    EnergiaEmBlocos e(sr, x.size());
    CromaCurto c(sr, x.size());
    for (float v : x) {
        e.amostra(v);
        c.amostra(v);
    }
    return e.resultado(bpm, primeiroMs, x.size(), primeiroMs, &c);
}

EnergiaEmBlocos::EnergiaEmBlocos(double sr, std::size_t quadrosPrevistos)
    : sr_(sr),
      bl_(sr > 0 ? static_cast<std::size_t>(std::floor(sr * 0.05)) : 0),
      a_(1 - std::exp(-2 * std::numbers::pi * 4000 / sr)),
      ag_(1 - std::exp(-2 * std::numbers::pi * 150 / sr)) {
    if (bl_) {
        rms_.reserve(quadrosPrevistos / bl_);
        agudo_.reserve(quadrosPrevistos / bl_);
        grave_.reserve(quadrosPrevistos / bl_);
    }
}

void EnergiaEmBlocos::fecharBloco() {
    rms_.push_back(std::sqrt(s_ / static_cast<double>(bl_)));
    agudo_.push_back(std::sqrt(sa_ / static_cast<double>(bl_)));
    grave_.push_back(std::sqrt(sg_ / static_cast<double>(bl_)));
    s_ = sa_ = sg_ = 0;
    k_ = 0;
}

EnergiaESecoes EnergiaEmBlocos::resultado(double bpm, double primeiroMs, std::size_t quadros, double compassoMs,
                                          const CromaCurto* croma) const {
    (void)primeiroMs;
    EnergiaESecoes r;
    const double sr = sr_;
    if (!(sr > 0) || !(bpm > 0)) return r;
    const std::size_t nb = rms_.size();
    if (nb == 0) return r;
    const std::vector<double>& rms = rms_;

    // The full parts: the level a quarter of the blocks reach, ignoring intro and breaks.
    auto quartoMaisForte = [nb](std::vector<double> v) {
        const auto quarto = static_cast<std::size_t>(std::floor(static_cast<double>(nb) * 0.25));
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(quarto), v.end(), std::greater<>());
        return v[quarto];
    };
    const double cheio = dB(quartoMaisForte(rms));

    // Block 1 is compared with silence before it; block 0 is never an attack.
    int ataques = 0;
    double anterior = dB(0);
    for (std::size_t b = 1; b < nb; ++b) {
        const double nivel = dB(rms[b]);
        if (nivel - anterior > 3 && nivel > cheio - 15) ++ataques;
        anterior = nivel;
    }
    const double porSegundo = ataques / (static_cast<double>(nb) * 0.05);
    double somaAgudo = 0, somaRms = 0, somaGrave = 0;
    for (std::size_t b = 0; b < nb; ++b) {
        somaAgudo += agudo_[b];
        somaRms += rms[b];
        somaGrave += grave_[b];
    }
    const double brilho = somaAgudo / (somaRms == 0 ? 1 : somaRms);
    const double grave = somaGrave / (somaRms == 0 ? 1 : somaRms);
    // Each from where music starts to where it stops growing: loudness (-36 dBFS,
    // a quiet pad, to -8, a loud master), attacks a second (one, a slow groove,
    // to three, a busy drum kit: the figure that weighs most), low end (kick and
    // bass carrying half the level to 0.8 of it) and brightness (the band above
    // 4 kHz up to a fifth of the level). Attacks a second already tell a fast
    // track from a slow one, and unlike the tempo they do not double when the
    // tempo is read at twice its level.
    const double nota = 0.25 * c01((cheio + 36) / 28) + 0.4 * c01((porSegundo - 1) / 2) +
                        0.25 * c01((grave - 0.5) / 0.3) + 0.1 * c01(brilho / 0.2);
    r.energia = std::clamp(arredondarInt(1 + 9 * nota), 1, 10);

    // The bar grid from bar 1; bars before it belong to the intro.
    const double compasso = 4 * 60 / bpm;
    const double t0 = compassoMs / 1000;
    const double fim = static_cast<double>(quadros) / sr;
    r.secoes.push_back({t0 * 1000, "Intro"});
    std::vector<Trecho> barras;
    for (double t = t0; t + compasso <= fim + 1e-9; t += compasso) {
        const auto de = static_cast<std::size_t>(std::max(0.0, std::floor(t / 0.05)));
        const auto ate = std::min(nb, static_cast<std::size_t>(std::floor((t + compasso) / 0.05)));
        Trecho b;
        double sg = 0, sc = 0, sa = 0;
        for (std::size_t i = de; i < ate; ++i) {
            sg += grave_[i] * grave_[i];
            sc += rms[i] * rms[i];
            sa += agudo_[i] * agudo_[i];
        }
        const double n = static_cast<double>(std::max<std::size_t>(1, ate > de ? ate - de : 0));
        b.grave = dB(std::sqrt(sg / n));
        b.cheio = dB(std::sqrt(sc / n));
        b.agudo = dB(std::sqrt(sa / n));
        if (croma && !croma->agudos().empty()) {
            const double passo = croma->passo() / sr;
            const auto q0 = static_cast<std::size_t>(std::max(0.0, std::ceil(t / passo - 0.5)));
            const auto q1 =
                std::min(croma->agudos().size(), static_cast<std::size_t>(std::ceil((t + compasso) / passo - 0.5)));
            int passos = 0;
            for (std::size_t q = q0; q < q1; ++q) {
                for (std::size_t c = 0; c < 12; ++c)
                    b.croma[c] += croma->agudos()[q][c];
                if (q > q0) {
                    std::array<double, 12> x{}, y{};
                    for (std::size_t c = 0; c < 12; ++c) {
                        x[c] = croma->agudos()[q - 1][c];
                        y[c] = croma->agudos()[q][c];
                    }
                    b.movimento += distanciaDeCroma(x, y);
                    ++passos;
                }
            }
            if (passos > 0) b.movimento /= passos;
        }
        barras.push_back(b);
    }
    const std::size_t nBarras = barras.size();
    if (nBarras < 8) return r;

    // The mean of four bars, in power for the levels.
    auto media = [&](std::size_t de, std::size_t ate) {
        Trecho m;
        double sg = 0, sc = 0, sa = 0;
        for (std::size_t j = de; j < ate; ++j) {
            sg += std::pow(10, barras[j].grave / 10);
            sc += std::pow(10, barras[j].cheio / 10);
            sa += std::pow(10, barras[j].agudo / 10);
            for (std::size_t c = 0; c < 12; ++c)
                m.croma[c] += barras[j].croma[c];
            m.movimento += barras[j].movimento;
        }
        const auto n = static_cast<double>(ate - de);
        m.movimento /= n;
        m.grave = 10 * std::log10(sg / n + 1e-18);
        m.cheio = 10 * std::log10(sc / n + 1e-18);
        m.agudo = 10 * std::log10(sa / n + 1e-18);
        return m;
    };
    // Novelty at every fourth bar line: 6 dB in one band, a new harmony, or a
    // lead or riff coming in or going (the harmony moving within the bars)
    // scores 1; so does the top band rising 6 dB against the whole from the bar
    // before the line to the bar after it: a crash on the phrase's first beat,
    // which a build into a drop often adds with little else.
    std::vector<std::size_t> linhas;
    std::vector<double> novidade;
    for (std::size_t j = 4; j + 4 <= nBarras; j += 4) {
        const Trecho a = media(j - 4, j), b = media(j, j + 4);
        const double d =
            std::abs(b.grave - a.grave) / 6 + std::abs(b.cheio - a.cheio) / 6 + std::abs(b.agudo - a.agudo) / 6 +
            3 * distanciaDeCroma(a.croma, b.croma) + std::abs(b.movimento - a.movimento) / kMovimento +
            std::max(0.0, (barras[j].agudo - barras[j].cheio) - (barras[j - 1].agudo - barras[j - 1].cheio)) / 6;
        linhas.push_back(j);
        novidade.push_back(d);
    }
    std::vector<std::size_t> inicios{0};
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const double d = novidade[i];
        // A change spills half into the lines four bars either side; a section
        // of only four bars has two changes side by side, both strong.
        const double vizinha = std::max(i == 0 ? 0.0 : novidade[i - 1], i + 1 == linhas.size() ? 0.0 : novidade[i + 1]);
        const bool pico = d >= 0.7 * vizinha;
        if (d >= 1.0 && pico) inicios.push_back(linhas[i]);
    }
    inicios.push_back(nBarras);

    // Name each section by what it keeps: kick and bass, and the level.
    std::vector<Trecho> secoes;
    double graveMax = -400, cheioMax = -400;
    for (std::size_t s = 0; s + 1 < inicios.size(); ++s) {
        secoes.push_back(media(inicios[s], inicios[s + 1]));
        graveMax = std::max(graveMax, secoes.back().grave);
        cheioMax = std::max(cheioMax, secoes.back().cheio);
    }
    auto semGrave = [&](const Trecho& t) { return t.grave < graveMax - 10; };
    auto cheia = [&](const Trecho& t) { return !semGrave(t) && t.cheio > cheioMax - 2.5; };
    for (std::size_t s = 1; s < secoes.size() && r.secoes.size() < 8; ++s) {
        const bool ultima = s + 1 == secoes.size();
        std::string nome;
        if (semGrave(secoes[s]))
            nome = ultima ? "Outro" : "Break";
        else if (ultima && !cheia(secoes[s]))
            nome = "Outro";
        else if (cheia(secoes[s]))
            nome = "Drop";
        else
            nome = "Subida";
        r.secoes.push_back({(t0 + static_cast<double>(inicios[s]) * compasso) * 1000, std::move(nome)});
    }
    return r;
}

}  // namespace zunda::analysis
