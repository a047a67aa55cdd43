// The scripted run end to end: zunda-dj loads an MP3 and a WAV from the
// command line, plays both, records the master and quits on its own; the WAV
// must hold both tracks at the levels an offline render of the same booth gives.

#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

#include "ArquivosDeAudio.h"
#include "CabineDeTeste.h"
#include "ProcessoFilho.h"
#include "Sinais.h"
#include "TempDir.h"
#include "analysis/Analyzer.h"
#include "app/CargaDeLinha.h"
#include "platform/KeyValueStore.h"

namespace zunda::app {
namespace {

constexpr double kTaxa = 44100;
constexpr double kFreqA = 440;   // deck A, from the MP3
constexpr double kFreqB = 1000;  // deck B, from the WAV

// The amplitude of one frequency in a stretch of samples (a single-bin DFT).
double amplitude(const std::vector<float>& x, std::size_t de, std::size_t n, double freq) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * freq * static_cast<double>(i) / kTaxa;
        re += x[de + i] * std::cos(a);
        im += x[de + i] * std::sin(a);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(n);
}

double db(double r) {
    return 20 * std::log10(r);
}

// The left channel of a 16-bit stereo WAV written by the program, after
// checking that its header describes the whole file.
std::vector<float> lerWav(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> esquerdo;
    EXPECT_GT(b.size(), 44u);
    if (b.size() <= 44) return esquerdo;
    auto u32 = [&](std::size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24;
    };
    EXPECT_EQ(u32(40), b.size() - 44) << "the recording was closed";
    EXPECT_EQ(b[22], 2);
    EXPECT_EQ(u32(24), 44100u);
    for (std::size_t at = 44; at + 4 <= b.size(); at += 4)
        esquerdo.push_back(static_cast<float>(static_cast<std::int16_t>(b[at] | b[at + 1] << 8)) / 32768.0f);
    return esquerdo;
}

TEST(Gravacao, AScriptedSetHoldsBothDecksAtTheFadersLevels) {
    if (!testing::temCodificador("libmp3lame")) GTEST_SKIP() << "no MP3 encoder in this FFmpeg";
    testing::TempDir pasta;
    const auto a = pasta.path() / "a.mp3";
    const auto b = pasta.path() / "b.wav";
    const auto set = pasta.path() / "set.wav";
    const auto ladoA = testing::seno(kFreqA, 8, kTaxa, 0.3);
    const auto ladoB = testing::seno(kFreqB, 8, kTaxa, 0.3);
    ASSERT_EQ(testing::codificar(a, {ladoA, ladoA}, 44100, "libmp3lame", 192000), "");
    testing::gravar(b, testing::wav16({ladoB, ladoB}, 44100));

    // The program, on its own: three seconds of the set.
    ::setenv("ZUNDA_DADOS", (pasta.path() / "dados").c_str(), 1);
    testing::ProcessoFilho filho({ZUNDA_DJ, "--mudo", "--deck1", a.string(), "--deck2", b.string(), "--tocar",
                                  "--gravar", set.string(), "--sair-apos", "3"});
    const int status = filho.esperar();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::vector<float> gravado = lerWav(set);
    ASSERT_GT(gravado.size(), static_cast<std::size_t>(2 * kTaxa));

    // The same booth rendered offline from the same files.
    testing::CabineDeTeste t;
    platform::MemoryKeyValueStore ajustes;
    analysis::Analyzer analisador(ajustes, t.despachante);
    CargaDeLinha carga(t.cabine, analisador, t.despachante, [](const std::string& e) { ADD_FAILURE() << e; });
    carga.carregar(1, a, true);
    carga.carregar(2, b, true);
    bool pronto = false;
    carga.quandoTerminar([&] { pronto = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pronto; }, 20000));
    t.tocar(1.5);

    // Half a second the recording ends with (both decks play by then), against the render's last half second.
    const auto n = static_cast<std::size_t>(kTaxa / 2);
    const std::size_t fimGravado = gravado.size() - static_cast<std::size_t>(kTaxa / 10) - n;
    const std::size_t fimOffline = t.master.size() - n;
    for (double f : {kFreqA, kFreqB}) {
        const double gravada = amplitude(gravado, fimGravado, n, f);
        const double offline = amplitude(t.master, fimOffline, n, f);
        EXPECT_GT(offline, 0.05) << f << " Hz is heard";
        EXPECT_NEAR(db(gravada / offline), 0, 0.3) << f << " Hz: " << gravada << " recorded, " << offline << " offline";
    }
}

}  // namespace
}  // namespace zunda::app
