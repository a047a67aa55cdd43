#include "analysis/EnergiaESecoes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <random>

#include "FaixasDeAvaliacao.h"
#include "Sinais.h"

using namespace zunda::analysis;

namespace {

constexpr double kSr = 44100;

// A 1 kHz tone whose level is set per 8-bar phrase of 120 BPM (16 s) from the first beat.
std::vector<float> porFrase(const std::vector<double>& niveisDb, double primeiroSeg) {
    const double frase = 16.0;
    std::vector<float> x(static_cast<std::size_t>((primeiroSeg + frase * static_cast<double>(niveisDb.size())) * kSr));
    const std::complex<double> passo = std::polar(1.0, 2 * std::numbers::pi * 1000 / kSr);
    std::complex<double> fasor = 1.0;
    for (std::size_t i = 0; i < x.size(); ++i, fasor *= passo) {
        const double t = static_cast<double>(i) / kSr;
        const auto f = static_cast<std::size_t>(std::max(0.0, (t - primeiroSeg) / frase));
        const double db = niveisDb[std::min(f, niveisDb.size() - 1)];
        // Amplitude for that RMS level.
        x[i] = static_cast<float>(std::pow(10, db / 20) * std::sqrt(2.0) * fasor.imag());
    }
    return x;
}

std::vector<std::string> nomes(const EnergiaESecoes& e) {
    std::vector<std::string> n;
    for (const auto& s : e.secoes)
        n.push_back(s.nome);
    return n;
}

}  // namespace

TEST(EnergiaESecoes, NoTempoOrNoBlockGivesNothing) {
    const std::vector<float> x(static_cast<std::size_t>(20 * kSr), 0.5f);
    const EnergiaESecoes semTempo = energiaESecoes(x, kSr, 0, 0);
    EXPECT_EQ(semTempo.energia, 0);
    EXPECT_TRUE(semTempo.secoes.empty());
    const EnergiaESecoes curto = energiaESecoes(std::span(x).first(2204), kSr, 128, 0);
    EXPECT_EQ(curto.energia, 0);
    EXPECT_TRUE(curto.secoes.empty());
}

// Loud, bright bursts over a deep thump, faster than eighth notes at 150 BPM:
// every component at its ceiling.
TEST(EnergiaESecoes, EnergyCeilings) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> ruido(-1, 1);
    const std::size_t bl = 2205;
    std::vector<float> forte(400 * bl, 0.0f);
    for (std::size_t b = 0; b < 400; ++b)
        if (b % 3 != 0)
            for (std::size_t i = 0; i < bl; ++i)
                forte[b * bl + i] =
                    0.5f * ruido(rng) +
                    0.9f * static_cast<float>(std::sin(2 * std::numbers::pi * 55 * static_cast<double>(i) / kSr));
    EXPECT_EQ(energiaESecoes(forte, kSr, 150, 0).energia, 10);

    // Quiet, steady, thin and slow: the bottom of the scale.
    const auto fraco = zunda::testing::seno(700, 20, kSr, 0.03);
    EXPECT_LE(energiaESecoes(fraco, kSr, 100, 0).energia, 2);
    EXPECT_LE(energiaESecoes(fraco, kSr, 90, 0).energia, 2);

    // Between them, each component moves it: the same bursts quieter score less.
    std::vector<float> medio = forte;
    for (float& v : medio)
        v *= 0.2f;
    const int e = energiaESecoes(medio, kSr, 118, 0).energia;
    EXPECT_GT(e, 2);
    EXPECT_LT(e, 10);
}

// Produced tracks: the sections start where the music changes (within a beat
// of the true phrase starts), nowhere else, and are named by what changes:
// the break keeps its loudness but loses kick and bass, the drop brings them
// back, a build leads into a fuller drop and the outro keeps less than the
// drops. The build into the first drop keeps the beat and the bass and only
// adds a lead and a crash; a slow track on a grid at twice its beat has
// chords over eight of the grid's bars, which must not read as changes every
// four; sections of four bars come in pairs of changes side by side.
TEST(EnergiaESecoes, SectionsFollowWhatTheMusicChanges) {
    using zunda::testing::Genero;
    struct Caso {
        Genero genero;
        double bpm;
        int compassos;  // per section
        int vezes;      // the grid's lines per beat of the music
        int perdidas;   // true starts that may go unseen
    };
    for (const Caso& c :
         {Caso{Genero::House, 124, 8, 1, 0}, Caso{Genero::Dnb, 172, 8, 1, 0}, Caso{Genero::Downtempo, 70, 8, 2, 0},
          Caso{Genero::Ambiente, 75, 8, 2, 0}, Caso{Genero::House, 124, 4, 1, 1}}) {
        const zunda::testing::DescricaoDaFaixa d{.genero = c.genero, .bpm = c.bpm, .compassosPorSecao = c.compassos};
        zunda::testing::VerdadeDaFaixa v;
        const auto x = zunda::testing::gerarFaixa(d, kSr, v);
        const double compassoMs = v.batidas[static_cast<std::size_t>(v.primeiroCompasso)] * 1000;
        const EnergiaESecoes e = energiaESecoes(x, kSr, c.bpm * c.vezes, compassoMs);
        ASSERT_FALSE(e.secoes.empty());
        EXPECT_EQ(e.secoes.front().nome, "Intro");
        const double batidaMs = 60000.0 / c.bpm;
        for (std::size_t i = 1; i < e.secoes.size(); ++i) {
            const auto verdadeira = std::find_if(v.frases.begin() + 1, v.frases.end(), [&](const auto& f) {
                return std::abs(e.secoes[i].ms - f.s * 1000) <= batidaMs;
            });
            ASSERT_NE(verdadeira, v.frases.end())
                << c.bpm << ": a section where nothing changes, at " << e.secoes[i].ms;
            const std::map<std::string, std::string> nome = {
                {"build", "Subida"}, {"drop", "Drop"}, {"break", "Break"}, {"outro", "Outro"}};
            // A start gone unseen merges two parts, and the name is the merged part's.
            if (c.perdidas == 0) {
                EXPECT_EQ(e.secoes[i].nome, nome.at(verdadeira->nome)) << c.bpm << " at " << e.secoes[i].ms;
            }
        }
        EXPECT_GE(static_cast<int>(e.secoes.size()), static_cast<int>(v.frases.size()) - c.perdidas) << c.bpm;
    }
}

// The same beat throughout and a crash on the first beat of bar 16: the
// phrase that starts there is marked by that beat alone, which a whole bar's
// top band hardly shows under the hats.
TEST(EnergiaESecoes, ACrashOnAPhrasesFirstBeatStartsASection) {
    const double bpm = 128, compasso = 4 * 60 / bpm;
    auto x = zunda::testing::groove(bpm, 32 * compasso + 1, kSr);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> ruido(-1.0, 1.0);
    double anterior = 0;
    zunda::testing::somarEvento(x, kSr, 16 * compasso, 1.5, [&](double t) {
        const double r = ruido(rng), agudo = r - anterior;  // a first difference: the noise's top
        anterior = r;
        return 0.05 * std::exp(-t / 0.5) * agudo;
    });
    const EnergiaESecoes e = energiaESecoes(x, kSr, bpm, 0);
    ASSERT_EQ(e.secoes.size(), 2u) << (e.secoes.size() > 2 ? e.secoes[2].ms : 0);
    EXPECT_NEAR(e.secoes[1].ms, 16 * compasso * 1000, 1);
}

TEST(EnergiaESecoes, QuietFallsAreOutrosAndSmallChangesAreNothing) {
    // More than 12 dB below the loudest: an Outro even before the last phrase.
    EXPECT_EQ(nomes(energiaESecoes(porFrase({-6, -6, -20, -20}, 0), kSr, 120, 0)),
              (std::vector<std::string>{"Intro", "Outro"}));
    // Changes under 2 dB, with nothing else changing, never make a section.
    const EnergiaESecoes plano = energiaESecoes(porFrase({-10, -8.5, -10, -8.8, -9.5}, 1.25), kSr, 120, 1250);
    ASSERT_EQ(nomes(plano), std::vector<std::string>{"Intro"});
    EXPECT_NEAR(plano.secoes[0].ms, 1250, 1e-9);
}

TEST(EnergiaESecoes, NoMoreThanEightSections) {
    const auto x = porFrase({-20, -8, -20, -8, -20, -8, -20, -8, -20, -8, -20, -8}, 0);
    const EnergiaESecoes e = energiaESecoes(x, kSr, 120, 0);
    EXPECT_EQ(e.secoes.size(), 8u);
    EXPECT_EQ(nomes(e), (std::vector<std::string>{"Intro", "Drop", "Break", "Drop", "Break", "Drop", "Break", "Drop"}));
}

// A phrase counts only while its first half lies inside the track.
TEST(EnergiaESecoes, ALastPhraseNeedsHalfItsLength) {
    auto x = porFrase({-20, -20, -6}, 0);
    x.resize(static_cast<std::size_t>((32 + 7.9) * kSr));  // the loud phrase's first 7.9 s only
    EXPECT_EQ(nomes(energiaESecoes(x, kSr, 120, 0)), std::vector<std::string>{"Intro"});
    x = porFrase({-20, -20, -6}, 0);
    x.resize(static_cast<std::size_t>((32 + 8.1) * kSr));
    EXPECT_EQ(nomes(energiaESecoes(x, kSr, 120, 0)), (std::vector<std::string>{"Intro", "Drop"}));
}

// The scale spreads produced music over its range: a quiet pad piece at the
// bottom, a house track in the middle, a clipped techno track near the top.
// Attacks are counted a second, not a beat, so a tempo read at twice its level
// leaves the figure alone.
TEST(EnergiaESecoes, TheScaleSpreadsAmbientHouseAndPeakTimeApart) {
    using zunda::testing::Genero;
    struct Caso {
        Genero genero;
        double bpm, nivel;
        bool estourada;
    };
    const Caso casos[] = {
        {Genero::Ambiente, 80, 0.2, false}, {Genero::House, 124, 0.5, false}, {Genero::Techno, 132, 0.5, true}};
    std::vector<int> energias;
    for (const Caso& c : casos) {
        zunda::testing::DescricaoDaFaixa d;
        d.genero = c.genero;
        d.bpm = c.bpm;
        d.nivel = c.nivel;
        d.estourada = c.estourada;
        d.compassosPorSecao = 4;
        zunda::testing::VerdadeDaFaixa v;
        const auto x = zunda::testing::gerarFaixa(d, kSr, v);
        energias.push_back(energiaESecoes(x, kSr, c.bpm, 0).energia);
        EXPECT_EQ(energiaESecoes(x, kSr, 2 * c.bpm, 0).energia, energias.back())
            << zunda::testing::nomeDoGenero(c.genero);
    }
    EXPECT_LE(energias[0], 3);
    EXPECT_GE(energias[1], energias[0] + 3);
    EXPECT_GE(energias[2], energias[1] + 1);
    EXPECT_GE(energias[2], 8);
}
