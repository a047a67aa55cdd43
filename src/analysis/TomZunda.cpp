#include "analysis/TomZunda.h"

// Zunda Key: a chromagram from an 8192-point FFT of the signal decimated to
// about 11 kHz, where each note's strength takes its harmonics in and gives up
// what is itself a harmonic of a lower note. A plain chromagram counts the
// third harmonic of a C as a real G and so confuses a key with its dominant or
// its relative; the salience step keeps that from happening. Each note counts
// above the spectrum's floor around it (drums spread over every note). The
// profiles choose the candidates; where the phrases start (bar 1 of every
// four, once the bars are known) the bass, the notes and the chord say which
// of them is the tonic, and the chord's third there says its mode.

#include <algorithm>
#include <cmath>

#include "analysis/Fft.h"
#include "analysis/Numeros.h"

namespace zunda::analysis {

namespace {

// The keys whose profile fits the whole track within this much of the best
// are the candidates; the tonic's evidence decides among them.
constexpr double kFolgaDoPerfil = 0.3;
// The weights of that evidence: the profile's fit where the phrases start,
// the bass's share of the tonic, the tonic's share of the notes there, and
// the tonic chord's (its three notes less the other mode's third).
constexpr double kPesoDoInicio = 0.5;
constexpr double kPesoDoBaixo = 1.0;
constexpr double kPesoDaTonica = 1.0;
constexpr double kPesoDoAcorde = 0.5;
// The mode of the chosen tonic: how much the third of the chord where the
// phrases start weighs against the profile (its share over the other third's).
constexpr double kPesoDaTerca = 4.0;
// A note counts by how far it stands above the spectrum's floor around it
// (the median of the octave centred on it, times this): drums and noise
// spread over every note alike and would blur the chord and the bass.
constexpr double kPiso = 2.0;

std::array<double, 12> normalizado(const std::array<double, 12>& v) {
    double soma = 0;
    for (double x : v)
        soma += x;
    std::array<double, 12> r{};
    if (soma > 0)
        for (std::size_t c = 0; c < 12; ++c)
            r[c] = v[c] / soma;
    return r;
}

// The share of [de, ate) that falls in the first bar of a group of four from `compasso` on.
double noInicioDasFrases(double de, double ate, double compasso, double barra) {
    double dentro = 0;
    const double grupo = 4 * barra;
    for (double k = std::max(0.0, std::floor((de - compasso) / grupo)); compasso + k * grupo < ate; ++k) {
        const double a = compasso + k * grupo;
        dentro += std::max(0.0, std::min(ate, a + barra) - std::max(de, a));
    }
    return ate > de ? dentro / (ate - de) : 0;
}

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
    quadros_.reserve((ylen_ - N) / hop_ + 2);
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
    for (std::size_t k = 1; k < N / 2; ++k)
        if (notaDoBin_[k] >= 0) S[notaDoBin_[k]] = std::max(S[notaDoBin_[k]], mag_[k]);
    // Each note above the floor around it.
    std::array<double, 140> W{};
    for (std::size_t m = 36; m <= 108; ++m) {
        std::array<double, 13> viz{};
        std::copy(S.begin() + static_cast<std::ptrdiff_t>(m - 6), S.begin() + static_cast<std::ptrdiff_t>(m + 7),
                  viz.begin());
        std::nth_element(viz.begin(), viz.begin() + 6, viz.end());
        W[m] = std::max(0.0, S[m] - kPiso * viz[6]);
    }
    std::array<double, 85> sal{};
    double total = 0;
    for (int m = 36; m <= 84; ++m) {
        const double v = W[m] + 0.6 * W[m + 12] + 0.45 * W[m + 19] + 0.35 * W[m + 24];
        sal[m] = std::max(0.0, v - 0.5 * W[m - 12] - 0.3 * W[m - 19]);
        total += sal[m];
    }
    if (total <= 0) return;
    Quadro q;
    q.inicio = proximo_ * fator_;
    for (int m = 36; m <= 84; ++m)
        q.notas[static_cast<std::size_t>(m % 12)] += static_cast<float>(sal[m] / total);
    // The bass line's notes (C2 to G3): in most music the tonic is the note the bass comes home to.
    double baixo = 0;
    for (int m = 36; m <= 55; ++m)
        baixo += W[m];
    if (baixo > 0)
        for (int m = 36; m <= 55; ++m)
            q.baixo[static_cast<std::size_t>(m % 12)] += static_cast<float>(W[m] / baixo);
    // The chord's register (G3 to F#6) as it sounds, less the median pitch
    // class: the salience gives up a note that is itself a partial, and the
    // third of a chord often is one (the fifth partial of a note two octaves
    // down), so the mode is read here.
    std::array<double, 12> acorde{};
    double soma = 0;
    for (int m = 55; m <= 90; ++m) {
        acorde[static_cast<std::size_t>(m % 12)] += S[m];
        soma += S[m];
    }
    if (soma > 0) {
        for (double& v : acorde)
            v /= soma;
        std::array<double, 12> ordem = acorde;
        std::nth_element(ordem.begin(), ordem.begin() + 5, ordem.end());
        for (std::size_t c = 0; c < 12; ++c)
            q.acorde[c] = static_cast<float>(std::max(0.0, acorde[c] - ordem[5]));
    }
    quadros_.push_back(q);
}

Tom TomZunda::resultado(double compasso, double duracaoDoCompasso) const {
    // The whole track's notes and bass, and the same where the phrases start.
    std::array<double, 12> notas{}, baixo{}, acorde{}, notasNoInicio{}, baixoNoInicio{}, acordeNoInicio{};
    const double comprimento = static_cast<double>(N * fator_);
    for (const Quadro& q : quadros_) {
        const double de = static_cast<double>(q.inicio);
        const double peso =
            duracaoDoCompasso > 0 ? noInicioDasFrases(de, de + comprimento, compasso, duracaoDoCompasso) : 0;
        for (std::size_t c = 0; c < 12; ++c) {
            notas[c] += q.notas[c];
            baixo[c] += q.baixo[c];
            acorde[c] += q.acorde[c];
            notasNoInicio[c] += peso * q.notas[c];
            baixoNoInicio[c] += peso * q.baixo[c];
            acordeNoInicio[c] += peso * q.acorde[c];
        }
    }
    Tom t = escolherTom(notas);
    if (t.confianca <= 0) return t;
    baixo = normalizado(baixo);
    const bool frases = std::any_of(notasNoInicio.begin(), notasNoInicio.end(), [](double v) { return v > 0; });
    const std::array<double, 12> inicio = normalizado(frases ? notasNoInicio : notas);
    const std::array<double, 12> baixoDoInicio = frases ? normalizado(baixoNoInicio) : baixo;
    // A key, its relative and its neighbours on the circle of fifths share
    // nearly all their notes: the profiles alone split them by a hair. Among
    // the keys whose profile fits almost as well, the one the phrases start
    // on wins: its tonic in the bass and on top, its chord (with its own
    // third, not the other mode's) where they come home.
    const double melhor = correlacaoComTom(notas, t.tonica, t.menor);
    double nota = -1e9;
    int tonica = t.tonica;
    bool menor = t.menor;
    for (int k = 0; k < 12; ++k)
        for (bool m : {false, true}) {
            const double c = correlacaoComTom(notas, k, m);
            if (c < melhor - kFolgaDoPerfil) continue;
            const auto i = static_cast<std::size_t>(k);
            const auto terca = static_cast<std::size_t>((k + (m ? 3 : 4)) % 12);
            const auto outra = static_cast<std::size_t>((k + (m ? 4 : 3)) % 12);
            const auto quinta = static_cast<std::size_t>((k + 7) % 12);
            const double triade = inicio[i] + inicio[terca] + inicio[quinta] - inicio[outra];
            const double n = c + kPesoDoInicio * correlacaoComTom(inicio, k, m) +
                             kPesoDoBaixo * (baixo[i] + 2 * baixoDoInicio[i]) / 3 + kPesoDaTonica * inicio[i] +
                             kPesoDoAcorde * triade;
            if (n > nota) {
                nota = n;
                tonica = k;
                menor = m;
            }
        }
    // Of that tonic's two modes, the one whose third the chord there plays.
    const std::array<double, 12> terceiras = normalizado(frases ? acordeNoInicio : acorde);
    auto modo = [&](bool m) {
        const auto terca = static_cast<std::size_t>((tonica + (m ? 3 : 4)) % 12);
        const auto outra = static_cast<std::size_t>((tonica + (m ? 4 : 3)) % 12);
        return correlacaoComTom(notas, tonica, m) + kPesoDaTerca * (terceiras[terca] - terceiras[outra]);
    };
    if (correlacaoComTom(notas, tonica, !menor) >= melhor - kFolgaDoPerfil && modo(!menor) > modo(menor))
        menor = !menor;
    if (tonica == t.tonica && menor == t.menor) return t;
    Tom novo = t;
    novo.tonica = tonica;
    novo.menor = menor;
    novo.nome = std::string(NOMES_DAS_NOTAS[static_cast<std::size_t>(tonica)]) + (menor ? "m" : "");
    novo.camelot = camelotDe(tonica, menor);
    return novo;
}

}  // namespace zunda::analysis
