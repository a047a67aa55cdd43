#include "analysis/Tom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "Sinais.h"
#include "analysis/Fft.h"
#include "analysis/TomZunda.h"

using namespace zunda::analysis;
using zunda::testing::frequenciaDaNota;
using zunda::testing::progressao;
using zunda::testing::somarNota;

namespace {

constexpr double kSr = 44100;

// A four-bar chord loop (two-second bars, the bass on each chord's root)
// played `voltas` times from the start; `bateria` adds that much of a kick
// (a pitch sweep down to 50 Hz) on every beat and a hat (white noise) on every
// eighth note.
std::vector<float> laco(int tonica, const std::vector<std::array<int, 3>>& acordes, int voltas, double bateria = 0) {
    const double barra = 2.0;
    std::vector<float> x(static_cast<std::size_t>(barra * static_cast<double>(acordes.size()) * voltas * kSr));
    for (int v = 0; v < voltas; ++v)
        for (std::size_t c = 0; c < acordes.size(); ++c) {
            const double t = barra * static_cast<double>(static_cast<std::size_t>(v) * acordes.size() + c);
            for (int iv : acordes[c])
                somarNota(x, kSr, 60 + tonica + iv, t, barra, 0.1);
            for (int b = 0; b < 4; ++b)
                somarNota(x, kSr, 36 + (tonica + acordes[c][0] + 12) % 12, t + b * barra / 4, barra / 4, 0.2);
        }
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    if (bateria > 0) {
        double fase = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double t = static_cast<double>(i) / kSr;
            const double oitava = std::fmod(t, 0.25), batida = std::fmod(t, 0.5);
            fase += 2 * std::numbers::pi * (50 + 100 * std::exp(-batida / 0.03)) / kSr;
            x[i] += static_cast<float>(
                bateria * (std::exp(-batida / 0.15) * std::sin(fase) + 0.5 * std::exp(-oitava / 0.03) * u(rng)));
        }
    }
    return x;
}

// Adds a bass note with a strong fifth partial (a bright electric or synth
// bass): a major third two octaves up.
void somarBaixoBrilhante(std::vector<float>& x, int midi, double inicio, double duracao, double amplitude) {
    const double f0 = frequenciaDaNota(midi);
    static constexpr double kParciais[] = {1.0, 0.7, 0.5, 0.5, 0.25, 0.3};
    const auto a = static_cast<std::size_t>(inicio * kSr);
    for (std::size_t i = 0; i < static_cast<std::size_t>(duracao * kSr) && a + i < x.size(); ++i) {
        const double t = static_cast<double>(i) / kSr;
        double v = 0;
        for (int h = 0; h < 6; ++h)
            v += kParciais[h] * std::sin(2 * std::numbers::pi * f0 * (h + 1) * t);
        x[a + i] += static_cast<float>(amplitude * std::min(1.0, t / 0.01) * std::exp(-t / 0.4) * v);
    }
}

Tom tomComCompassos(const std::vector<float>& x, double compassoSeg, double barraSeg) {
    TomZunda t(kSr, x.size());
    t.amostras(x);
    return t.resultado(compassoSeg * kSr, barraSeg * kSr);
}

}  // namespace

TEST(Fft, MatchesTheDefinitionOfTheTransform) {
    constexpr std::size_t n = 256;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> re(n), im(n);
    for (std::size_t i = 0; i < n; ++i) {
        re[i] = u(rng);
        im[i] = u(rng);
    }
    std::vector<std::complex<double>> esperado(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t t = 0; t < n; ++t)
            esperado[k] +=
                std::complex<double>(re[t], im[t]) * std::polar(1.0, -2 * std::numbers::pi * double(k * t) / n);
    fft(re, im);
    for (std::size_t k = 0; k < n; ++k) {
        ASSERT_NEAR(re[k], esperado[k].real(), 1e-3) << k;
        ASSERT_NEAR(im[k], esperado[k].imag(), 1e-3) << k;
    }
}

TEST(Fft, HannWindowAndDecimation) {
    const auto w = janelaHann(8);
    EXPECT_DOUBLE_EQ(w[0], 0);
    EXPECT_NEAR(w[2], 0.5, 1e-15);
    EXPECT_DOUBLE_EQ(w[4], 1);  // periodic: the peak sits at n/2, and w[n-1] is not 0
    EXPECT_GT(w[7], 0.1);

    const float x[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(decimar(x, 4), (std::vector<float>{2.5f, 6.5f}));
    EXPECT_EQ(decimar(x, 1).size(), 10u);
}

TEST(Tom, CamelotWheel) {
    const char* maior[] = {"8B", "3B", "10B", "5B", "12B", "7B", "2B", "9B", "4B", "11B", "6B", "1B"};
    const char* menor[] = {"5A", "12A", "7A", "2A", "9A", "4A", "11A", "6A", "1A", "8A", "3A", "10A"};
    for (int t = 0; t < 12; ++t) {
        EXPECT_EQ(camelotDe(t, false), maior[t]);
        EXPECT_EQ(camelotDe(t, true), menor[t]);
    }
}

// Equal correlations: the lower tonic wins, and major wins over minor. A flat
// chroma correlates 0 with every key.
TEST(Tom, TiesGoToTheLowerTonicThenMajor) {
    for (double v : {0.0, 1.0}) {
        std::array<double, 12> plano;
        plano.fill(v);
        const Tom t = escolherTom(plano);
        EXPECT_EQ(t, (Tom{"C", 0, false, "8B", 0}));
    }
    // The profile itself, rotated to a tonic, is that key with full confidence.
    std::array<double, 12> fa{};
    for (int i = 0; i < 12; ++i)
        fa[i] = MENOR[(i - 5 + 12) % 12];
    const Tom t = escolherTom(fa);
    EXPECT_EQ(t.nome, "Fm");
    EXPECT_EQ(t.camelot, "4A");
    EXPECT_EQ(t.confianca, 1);
}

// Cadences in several tonics, major and minor (the minor ones with the harmonic V,
// the case that makes a plain chromagram drift to the relative major).
TEST(Tom, FindsTheKeyOfAProgression) {
    struct Caso {
        int tonica;
        bool menor;
        const char* nome;
        const char* camelot;
    };
    const Caso casos[] = {{0, false, "C", "8B"}, {7, false, "G", "9B"}, {6, false, "F#", "2B"}, {10, false, "A#", "6B"},
                          {9, true, "Am", "8A"}, {2, true, "Dm", "7A"}, {8, true, "G#m", "1A"}, {4, true, "Em", "9A"}};
    for (const Caso& c : casos) {
        const auto x = progressao(c.tonica, c.menor, kSr);
        const Tom t = detectarTomZunda(x, kSr);
        EXPECT_EQ(t.nome, c.nome);
        EXPECT_EQ(t.tonica, c.tonica);
        EXPECT_EQ(t.menor, c.menor);
        EXPECT_EQ(t.camelot, c.camelot);
        EXPECT_GT(t.confianca, 0.5) << c.nome;
    }
    // The plain detector also gets a clear cadence right.
    EXPECT_EQ(detectarTom(progressao(7, false, kSr), kSr).nome, "G");
    EXPECT_EQ(detectarTom(progressao(9, true, kSr), kSr).nome, "Am");
}

TEST(Tom, FindsTheKeyOfASustainedChord) {
    struct Caso {
        std::vector<int> notas;  // MIDI, bass last
        const char* nome;
    };
    const Caso casos[] = {{{57, 60, 64, 45}, "Am"}, {{54, 58, 61, 42}, "F#"}, {{51, 54, 58, 39}, "D#m"}};
    for (const Caso& c : casos) {
        std::vector<float> x(static_cast<std::size_t>(4 * kSr));
        for (int k = 0; k < 4; ++k)
            for (int n : c.notas)
                somarNota(x, kSr, n, k, 1.0, 0.15);
        EXPECT_EQ(detectarTomZunda(x, kSr).nome, c.nome);
    }
}

// Too short for one FFT frame, or silent: every correlation is 0 and C major wins.
TEST(Tom, SilenceAndShortInputGiveCMajorWithNoConfidence) {
    const Tom cMaior{"C", 0, false, "8B", 0};
    const std::vector<float> silencio(static_cast<std::size_t>(10 * kSr), 0.0f);
    EXPECT_EQ(detectarTomZunda(silencio, kSr), cMaior);
    EXPECT_EQ(detectarTom(silencio, kSr), cMaior);
    // 8191 reduced samples (x4 at 44.1 kHz) is one short of a frame.
    const auto curto = progressao(9, true, kSr);
    EXPECT_EQ(detectarTomZunda(std::span(curto).first(8191 * 4 + 3), kSr), cMaior);
    EXPECT_EQ(detectarTomZunda({}, kSr), cMaior);
    EXPECT_EQ(detectarTom(std::span(curto).first(4095 * 4), kSr), cMaior);
    EXPECT_NE(detectarTomZunda(std::span(curto).first(8192 * 4), kSr).confianca, 0);
}

// A loop that dwells on another chord (i VII VI VII: the VII twice as long as
// the tonic; I IV V IV: the IV) is in the key its phrases start on, when the
// bars are known; the loop's first bar is where it comes home.
TEST(Tom, TheKeyIsWhereThePhrasesStartNotTheChordThatLastsLongest) {
    struct Caso {
        int tonica;
        std::vector<std::array<int, 3>> acordes;
        const char* nome;
    };
    const Caso casos[] = {
        {1, {{{0, 3, 7}}, {{-2, 2, 5}}, {{-4, 0, 3}}, {{-2, 2, 5}}}, "C#m"},
        {8, {{{0, 3, 7}}, {{-2, 2, 5}}, {{-4, 0, 3}}, {{-2, 2, 5}}}, "G#m"},
        {2, {{{0, 4, 7}}, {{5, 9, 12}}, {{7, 11, 14}}, {{5, 9, 12}}}, "D"},
        {9, {{{0, 4, 7}}, {{5, 9, 12}}, {{7, 11, 14}}, {{5, 9, 12}}}, "A"},
    };
    for (const Caso& c : casos) {
        const auto x = laco(c.tonica, c.acordes, 6);
        EXPECT_EQ(tomComCompassos(x, 0, 2.0).nome, c.nome);
        // Under a kick and hats too: a note counts by how far it stands above the floor around it.
        EXPECT_EQ(tomComCompassos(laco(c.tonica, c.acordes, 6, 0.3), 0, 2.0).nome, c.nome);
    }
}

// A minor loop (i iv v i) over a bright bass: its fifth partials add a major
// third above every bass note, but the chord plays the minor one, and that is
// the mode.
TEST(Tom, TheModeIsTheChordsThirdNotTheBasssPartial) {
    for (int tonica : {0, 1, 7, 11}) {
        const std::vector<std::array<int, 3>> acordes = {{{0, 3, 7}}, {{5, 8, 12}}, {{7, 10, 14}}, {{0, 3, 7}}};
        std::vector<float> x(static_cast<std::size_t>(2.0 * 4 * 6 * kSr));
        for (int v = 0; v < 6; ++v)
            for (std::size_t c = 0; c < 4; ++c) {
                const double t = 2.0 * static_cast<double>(static_cast<std::size_t>(v) * 4 + c);
                for (int iv : acordes[c])
                    somarNota(x, kSr, 60 + tonica + iv - (tonica > 6 ? 12 : 0), t, 2.0, 0.15);
                for (int b = 0; b < 4; ++b)
                    somarBaixoBrilhante(x, 36 + (tonica + acordes[c][0]) % 12, t + b * 0.5, 0.5, 0.25);
            }
        const Tom t = tomComCompassos(x, 0, 2.0);
        EXPECT_EQ(t.tonica, tonica) << t.nome;
        EXPECT_TRUE(t.menor) << t.nome;
    }
}
