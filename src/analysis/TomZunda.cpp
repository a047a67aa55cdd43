#include "analysis/TomZunda.h"

// Zunda Key: a chromagram from an 8192-point FFT of the signal decimated to
// about 11 kHz, where each note's strength takes its harmonics in and gives up
// what is itself a harmonic of a lower note. A plain chromagram counts the
// third harmonic of a C as a real G and so confuses a key with its dominant or
// its relative; the salience step keeps that from happening.

#include <algorithm>
#include <cmath>

#include "analysis/Fft.h"
#include "analysis/Numeros.h"

namespace zunda::analysis {

namespace {

// How much worse than the best a neighbour's profile may fit and still be
// weighed by its bass, and how much the bass's share of its tonic weighs.
constexpr double kFolgaDoPerfil = 0.15;
constexpr double kPesoDoBaixo = 1.0;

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
    for (int m = 36; m <= 84; ++m)
        chroma_[m % 12] += sal[m] / total;
    // The bass line's notes (C2 to G3): in most music the tonic is the note the bass comes home to.
    double baixo = 0;
    for (int m = 36; m <= 55; ++m)
        baixo += S[m];
    if (baixo > 0)
        for (int m = 36; m <= 55; ++m)
            baixo_[m % 12] += S[m] / baixo;
}

Tom TomZunda::resultado() const {
    Tom t = escolherTom(chroma_);
    double nb = 0;
    for (double v : baixo_)
        nb += v;
    if (t.confianca <= 0 || !(nb > 0)) return t;
    // A key and its relative share their notes, and a key a fifth away all but
    // one: the profiles alone split them by a hair. Among those neighbours
    // whose profile fits almost as well, the one whose tonic the bass dwells on wins.
    struct Vizinho {
        int tonica;
        bool menor;
    };
    const int r = t.menor ? (t.tonica + 3) % 12 : (t.tonica + 9) % 12;
    const Vizinho vizinhos[] = {
        {t.tonica, t.menor}, {r, !t.menor}, {(t.tonica + 7) % 12, t.menor}, {(t.tonica + 5) % 12, t.menor}};
    const double melhor = correlacaoComTom(chroma_, t.tonica, t.menor);
    double nota = -1e9;
    Vizinho escolhido = vizinhos[0];
    for (const Vizinho& v : vizinhos) {
        const double c = correlacaoComTom(chroma_, v.tonica, v.menor);
        if (c < melhor - kFolgaDoPerfil) continue;
        const double n = c + kPesoDoBaixo * baixo_[static_cast<std::size_t>(v.tonica)] / nb;
        if (n > nota) {
            nota = n;
            escolhido = v;
        }
    }
    if (escolhido.tonica == t.tonica && escolhido.menor == t.menor) return t;
    Tom novo = t;
    novo.tonica = escolhido.tonica;
    novo.menor = escolhido.menor;
    novo.nome = std::string(NOMES_DAS_NOTAS[static_cast<std::size_t>(escolhido.tonica)]) + (escolhido.menor ? "m" : "");
    novo.camelot = camelotDe(escolhido.tonica, escolhido.menor);
    return novo;
}

}  // namespace zunda::analysis
