#include "analysis/EnergiaESecoes.h"

// Energy on a fixed scale, so that a 7 means the same in every track: how loud
// the full parts are, how many attacks a second, how much low end, how bright, not
// how fast. Sections come from what changes in the music on the bar grid: the
// level, the mix's shape (low and top bands against the whole), the harmony and
// how it moves, and the attacks of the middle band, compared before and after
// every fourth bar line from bar 1; a line starts a section where it changes
// clearly, or well above what the track's own lines change where nothing
// happens. A break keeps its loudness but loses its kick and bass; a drop
// brings them back.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "analysis/Ataques.h"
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
    double movimento = 0;               // how much the harmony moves from frame to frame (a riff, an arpeggio)
    double ataques = 0;                 // the rises of the 1-5 kHz band per hop (notes, claps), dB once averaged
    double pancadas = 0;                // the same below 150 Hz (the kick, bass notes)
    double brilho = 0, brilhoNoUm = 0;  // dB of the top band against the whole, over the bar and its first beat
};

}  // namespace

EnergiaESecoes energiaESecoes(std::span<const float> x, double sr, double bpm, double primeiroMs) {
    EnergiaEmBlocos e(sr, x.size());
    CromaCurto c(sr, x.size());
    for (float v : x) {
        e.amostra(v);
        c.amostra(v);
    }
    Ataques a(sr, x.size());
    a.amostras(x);
    return e.resultado(bpm, primeiroMs, x.size(), primeiroMs, &c, &a);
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
                                          const CromaCurto* croma, const Ataques* golpes) const {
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
        b.brilho = b.agudo - b.cheio;
        // The bar's first beat, where a crash marks a phrase.
        const auto ateUm = std::min(ate, de + std::max<std::size_t>(1, static_cast<std::size_t>(compasso / 4 / 0.05)));
        double pc = 0, pa = 0;
        for (std::size_t i = de; i < ateUm; ++i) {
            pc += rms[i] * rms[i];
            pa += agudo_[i] * agudo_[i];
        }
        b.brilhoNoUm = 10 * std::log10((pa + 1e-18) / (pc + 1e-18));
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
        if (golpes) {
            const auto h0 = static_cast<std::size_t>(std::max(0.0, std::ceil(t * sr / Ataques::kHop)));
            const auto h1 = std::min(golpes->medios().size(),
                                     static_cast<std::size_t>(std::ceil((t + compasso) * sr / Ataques::kHop)));
            for (std::size_t h = h0; h < h1; ++h) {
                b.ataques += golpes->medios()[h];
                b.pancadas += golpes->graves()[h];
            }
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
        // The attacks of the middle bar: one bar's odd hit (the music's very
        // first sound, a lone crash) does not make the stretch busy.
        auto doMeio = [&](double Trecho::*campo) {
            std::vector<double> v;
            for (std::size_t j = de; j < ate; ++j)
                v.push_back(barras[j].*campo);
            const auto meio = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
            std::nth_element(v.begin(), meio, v.end());
            return v.empty() ? 0.0 : *meio;
        };
        const auto n = static_cast<double>(ate - de);
        m.movimento /= n;
        // Rises under a hundredth of the level are none: a steady tone has no attacks to compare.
        m.ataques = dB(doMeio(&Trecho::ataques) + 0.01 * std::sqrt(sc / n));
        m.pancadas = dB(doMeio(&Trecho::pancadas) + 0.01 * std::sqrt(sc / n));
        m.grave = 10 * std::log10(sg / n + 1e-18);
        m.cheio = 10 * std::log10(sc / n + 1e-18);
        m.agudo = 10 * std::log10(sa / n + 1e-18);
        return m;
    };
    // Novelty at every fourth bar line, each term scoring 1 for: 6 dB in the
    // level; 6 dB in the low or the top band against the whole (the mix's
    // shape: a kick and bass going, a lead or hats coming in); a new harmony;
    // the harmony starting or stopping to move within the bars (a riff, an
    // arpeggio); 6 dB more or fewer attacks in the middle band against the
    // level (notes, claps); the top band rising 6 dB against the whole on the
    // line's bar or its first beat: a crash on the phrase's first beat.
    auto termos = [](const Trecho& a, const Trecho& b) {
        return std::array<double, 4>{
            std::abs(b.cheio - a.cheio) / 6 + std::abs((b.grave - b.cheio) - (a.grave - a.cheio)) / 6 +
                std::abs((b.agudo - b.cheio) - (a.agudo - a.cheio)) / 6,
            3 * distanciaDeCroma(a.croma, b.croma), std::abs(b.movimento - a.movimento) / kMovimento,
            std::abs((b.ataques - a.ataques) - (b.cheio - a.cheio)) / 6};
    };
    // How much the top band rises against the whole on bar j from both bars
    // before it (a half-bar grid alternates bright and dull bars).
    auto subida = [&](double Trecho::*campo, std::size_t j) {
        return std::max(0.0,
                        std::min(barras[j].*campo - barras[j - 1].*campo, barras[j].*campo - barras[j - 2].*campo));
    };
    // Four bars either side, and where the track's loop is longer than four
    // bars (chords over four bars of a slow track whose grid runs at twice its
    // beat, which four bars cut in two), only what differs over eight as well.
    std::vector<std::size_t> linhas;
    std::vector<double> curta, longa;
    for (std::size_t j = 4; j + 4 <= nBarras; j += 4) {
        const auto c = termos(media(j - 4, j), media(j, j + 4));
        // Near either end, where eight bars do not fit on one side, the four
        // on the short side against the four a whole loop away on the other.
        const auto l = j >= 8 && j + 8 <= nBarras  ? termos(media(j - 8, j), media(j, j + 8))
                       : j < 8 && j + 8 <= nBarras ? termos(media(j - 4, j), media(j + 4, j + 8))
                       : j >= 8                    ? termos(media(j - 8, j - 4), media(j, j + 4))
                                                   : c;
        const double prato = std::max(subida(&Trecho::brilho, j), subida(&Trecho::brilhoNoUm, j)) / 6;
        double dc = prato, dl = prato;
        for (std::size_t t = 0; t < c.size(); ++t) {
            dc += c[t];
            dl += std::min(c[t], l[t]);
        }
        linhas.push_back(j);
        curta.push_back(dc);
        longa.push_back(dl);
    }
    // What the track's lines score where nothing happens: the line `1/q` of the
    // way up from the calmest (the lower quartile where a short track's lines
    // are half of them changes).
    auto calma = [](std::vector<double> v, std::size_t q) {
        if (v.empty()) return 0.0;
        const auto meio = v.begin() + static_cast<std::ptrdiff_t>(v.size() / q);
        std::nth_element(v.begin(), meio, v.end());
        return *meio;
    };
    // The loop is longer than four bars where even calm lines change over four.
    const bool laco = calma(curta, 4) > 2 * calma(longa, 4) + 0.2;
    const std::vector<double>& novidade = laco ? longa : curta;
    // A lead coming in over the same beat scores little on any scale, but well
    // above what the track's own lines score where nothing happens.
    const double calmo = calma(novidade, 2);
    std::vector<std::size_t> inicios{0};
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const double d = novidade[i];
        // A change spills half into the lines four bars either side; a section
        // of only four bars has two changes side by side, both strong.
        const double vizinha = std::max(i == 0 ? 0.0 : novidade[i - 1], i + 1 == linhas.size() ? 0.0 : novidade[i + 1]);
        const bool pico = d >= 0.7 * vizinha;
        if (pico && (d >= 1.0 || (d >= 0.3 && d >= 2.5 * calmo))) inicios.push_back(linhas[i]);
    }
    inicios.push_back(nBarras);

    // Name each section by what it keeps: kick and bass, the level, the top
    // band and the attacks against the level (a lead, claps, a busy beat).
    std::vector<Trecho> secoes;
    auto topo = [](const Trecho& t) { return t.agudo - t.cheio; };
    auto golpeada = [](const Trecho& t) { return t.ataques - t.cheio; };
    double graveMax = -400, cheioMax = -400, pancadasMax = -400;
    for (std::size_t s = 0; s + 1 < inicios.size(); ++s) {
        secoes.push_back(media(inicios[s], inicios[s + 1]));
        graveMax = std::max(graveMax, secoes.back().grave);
        cheioMax = std::max(cheioMax, secoes.back().cheio);
        pancadasMax = std::max(pancadasMax, secoes.back().pancadas);
    }
    // Without kick and bass: the low band 10 dB down, or its attacks 8 dB down
    // (a pad's low notes can keep the band's level where the kick has gone).
    auto semGrave = [&](const Trecho& t) {
        return t.grave < graveMax - 10 || (golpes && t.pancadas < pancadasMax - 8);
    };
    // Against the loud parts with their low end: a break's top stands out only
    // for the bass it lost, and a quiet pad's only for the drums it lacks.
    double topoMax = -400, golpesMax = -400;
    for (const Trecho& t : secoes)
        if (!semGrave(t) && t.cheio > cheioMax - 2.5) {
            topoMax = std::max(topoMax, topo(t));
            golpesMax = std::max(golpesMax, golpeada(t));
        }
    auto cheia = [&](const Trecho& t) {
        return !semGrave(t) && t.cheio > cheioMax - 2.5 && topo(t) > topoMax - 4 && golpeada(t) > golpesMax - 4;
    };
    // A build leads into a full part that adds to it, with the beat and bass in both.
    auto acrescenta = [&](const Trecho& a, const Trecho& b) {
        return cheia(b) && (b.cheio >= a.cheio + 1 || golpeada(b) >= golpeada(a) + 1.5 ||
                            b.movimento >= a.movimento + kMovimento / 6);
    };
    for (std::size_t s = 1; s < secoes.size() && r.secoes.size() < 8; ++s) {
        const bool ultima = s + 1 == secoes.size();
        std::string nome;
        if (semGrave(secoes[s]))
            nome = ultima ? "Outro" : "Break";
        else if (ultima)
            nome = cheia(secoes[s]) ? "Drop" : "Outro";
        else if (acrescenta(secoes[s], secoes[s + 1]) || !cheia(secoes[s]))
            nome = "Subida";
        else
            nome = "Drop";
        r.secoes.push_back({(t0 + static_cast<double>(inicios[s]) * compasso) * 1000, std::move(nome)});
    }
    return r;
}

}  // namespace zunda::analysis
