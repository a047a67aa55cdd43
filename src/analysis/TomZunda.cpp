#include "analysis/TomZunda.h"

// Zunda Key: a chromagram from an 8192-point FFT of the signal decimated to
// about 11 kHz, where each note's strength takes its harmonics in and gives up
// what is itself a harmonic of a lower note. A plain chromagram counts the
// third harmonic of a C as a real G and so confuses a key with its dominant or
// its relative; the salience step keeps that from happening.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/Fft.h"
#include "analysis/Numeros.h"

namespace zunda::analysis {

namespace {

// How much worse than the best a neighbour's profile may fit and still be
// weighed by its bass, and how much the bass's share of its tonic weighs.
constexpr double kFolgaDoPerfil = 0.25;
constexpr double kPesoDoBaixo = 2.0;
// How much the phrase start's chord weighs on the mode: its third's share over the other third's.
constexpr double kPesoDaTerca = 0.5;

}  // namespace

Tom detectarTomZunda(std::span<const float> x, double sr) {
    TomZunda t(sr, x.size());
    t.amostras(x);
    return t.resultado();
}

TomZunda::TomZunda(double sr, std::size_t quadros) {
    if (!(sr > 0)) return;
    fator_ = static_cast<std::size_t>(std::max(1, arredondarInt(sr / 11025)));
    ylen_ = quadros / fator_;
    if (ylen_ < N) return;
    ativo_ = true;
    const double taxa = sr / static_cast<double>(fator_);
    hop_ = std::max(N / 2, (ylen_ - N) / 300);
    notaDoBin_.assign(N / 2, -1);
    for (std::size_t k = 1; k < N / 2; ++k) {
        const double f = frequenciaDoBin(k, taxa, N);
        const int m = arredondarInt(notaExata(f));
        if (m >= 36 && m <= 108 && f > 90) notaDoBin_[k] = m;
    }
    janela_ = janelaHann(N);
    re_.resize(N);
    im_.resize(N);
    mag_.resize(N / 2);
    buf_.reserve(N);
}

void TomZunda::decimada(float y) {
    const std::size_t j = j_++;
    // Frames start at 0, 1 hop, 2 hops... while the whole frame fits in the track.
    if (j < proximo_ || proximo_ + N > ylen_) return;
    buf_.push_back(y);
    if (buf_.size() < N) return;
    quadro();
    proximo_ += hop_;
    if (hop_ >= N)
        buf_.clear();
    else
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(hop_));
}

void TomZunda::quadro() {
    magnitudes(buf_, janela_, re_, im_, mag_);
    // Room above 108 + 24 and below 36 - 19 so the salience reads zeros there.
    std::array<double, 140> S{};
    std::array<double, 85> sal{};
    for (std::size_t k = 1; k < N / 2; ++k)
        if (notaDoBin_[k] >= 0) S[notaDoBin_[k]] = std::max(S[notaDoBin_[k]], mag_[k]);
    double total = 0;
    for (int m = 36; m <= 84; ++m) {
        const double v = S[m] + 0.6 * S[m + 12] + 0.45 * S[m + 19] + 0.35 * S[m + 24];
        sal[m] = std::max(0.0, v - 0.5 * S[m - 12] - 0.3 * S[m - 19]);
        total += sal[m];
    }
    if (total <= 0) return;
    std::array<double, 12> c{};
    for (int m = 36; m <= 84; ++m)
        c[static_cast<std::size_t>(m % 12)] += sal[m] / total;
    for (std::size_t i = 0; i < 12; ++i)
        chroma_[i] += c[i];
    // The bass line's notes (C2 to G3): in most music the tonic is the note the bass comes home to.
    std::array<double, 12> b{};
    double baixo = 0;
    for (int m = 36; m <= 55; ++m) {
        b[static_cast<std::size_t>(m % 12)] += S[m];
        baixo += S[m];
    }
    if (baixo > 0)
        for (std::size_t i = 0; i < 12; ++i)
            baixo_[i] += b[i] / baixo;
}

Tom TomZunda::resultado(const HarmoniaNasFrases* frases) const {
    Tom t = escolherTom(chroma_);
    auto normalizado = [](const std::array<double, 12>& v) {
        double soma = 0;
        for (double x : v)
            soma += x;
        std::array<double, 12> r{};
        if (soma > 0)
            for (std::size_t c = 0; c < 12; ++c)
                r[c] = v[c] / soma;
        return r;
    };
    // The tonic: a third the whole track's bass, two thirds the phrase starts' when known.
    const std::array<double, 12> baixo = normalizado(baixo_);
    const std::array<double, 12> noInicio = frases ? normalizado(frases->baixo) : baixo;
    const std::array<double, 12> acordes = frases ? normalizado(frases->acordes) : std::array<double, 12>{};
    std::array<double, 12> evidencia{};
    double ne = 0;
    for (std::size_t c = 0; c < 12; ++c) {
        evidencia[c] = (baixo[c] + 2 * noInicio[c]) / 3;
        ne += evidencia[c];
    }
    if (t.confianca <= 0 || !(ne > 0)) return t;
    // A key, its relative and its neighbours on the circle of fifths share
    // nearly all their notes: the profiles alone split them by a hair. Among
    // the keys whose profile fits almost as well, the one whose tonic the bass
    // comes home to (where phrases start, when the bars are known) wins; and
    // of a tonic's two modes, the one whose third the chord there plays.
    const double melhor = correlacaoComTom(chroma_, t.tonica, t.menor);
    double nota = -1e9;
    int tonica = t.tonica;
    bool menor = t.menor;
    for (int k = 0; k < 12; ++k)
        for (bool m : {false, true}) {
            const double c = correlacaoComTom(chroma_, k, m);
            if (c < melhor - kFolgaDoPerfil) continue;
            const double n = c + kPesoDoBaixo * evidencia[static_cast<std::size_t>(k)];
            if (n > nota) {
                nota = n;
                tonica = k;
                menor = m;
            }
        }
    // The mode of that tonic: the profile's fit, and the chord's third against the other third.
    if (frases) {
        auto modo = [&](bool m) {
            const auto terca = static_cast<std::size_t>((tonica + (m ? 3 : 4)) % 12);
            const auto outra = static_cast<std::size_t>((tonica + (m ? 4 : 3)) % 12);
            return correlacaoComTom(chroma_, tonica, m) + kPesoDaTerca * (acordes[terca] - acordes[outra]);
        };
        if (correlacaoComTom(chroma_, tonica, !menor) >= melhor - kFolgaDoPerfil && modo(!menor) > modo(menor))
            menor = !menor;
    }
    if (tonica == t.tonica && menor == t.menor) return t;
    Tom novo = t;
    novo.tonica = tonica;
    novo.menor = menor;
    novo.nome = std::string(NOMES_DAS_NOTAS[static_cast<std::size_t>(tonica)]) + (menor ? "m" : "");
    novo.camelot = camelotDe(tonica, menor);
    return novo;
}

}  // namespace zunda::analysis
