// The scripted run end to end: zunda-dj loads an MP3 and a WAV from the
// command line, plays both, records the master and quits on its own; the WAV
// must hold both tracks at the levels an offline render of the same booth gives.

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>

#include "ArquivosDeAudio.h"
#include "CabineDeTeste.h"
#include "ProcessoFilho.h"
#include "ServidorJackDeTeste.h"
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
std::vector<float> lerWav(const std::filesystem::path& arquivo, unsigned taxa = 44100) {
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
    EXPECT_EQ(u32(24), taxa) << "the recording's rate";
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

// The tone's frequency in x[de, de + n) at `taxa`, from its zero crossings.
double frequencia(const std::vector<float>& x, std::size_t de, std::size_t n, double taxa) {
    double primeira = -1, ultima = -1;
    int cruzamentos = 0;
    for (std::size_t i = de + 1; i < de + n; ++i) {
        if ((x[i - 1] < 0) == (x[i] < 0)) continue;
        const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
        if (primeira < 0) primeira = t;
        ultima = t;
        ++cruzamentos;
    }
    return cruzamentos < 2 ? 0 : (cruzamentos - 1) / 2.0 * taxa / (ultima - primeira);
}

// Where the sound starts after a silence: the 10 ms blocks that rise above
// a threshold, in samples.
std::vector<std::size_t> ataques(const std::vector<float>& x, double taxa) {
    const auto bloco = static_cast<std::size_t>(taxa / 100);
    std::vector<std::size_t> r;
    bool soando = true;  // the start of the recording is not an onset
    for (std::size_t de = 0; de + bloco <= x.size(); de += bloco) {
        double e = 0;
        for (std::size_t i = de; i < de + bloco; ++i)
            e += static_cast<double>(x[i]) * x[i];
        const bool agora = std::sqrt(e / static_cast<double>(bloco)) > 0.01;
        if (agora && !soando) r.push_back(de);
        soando = agora;
    }
    return r;
}

// On a JACK server at 48 kHz (the window picks JACK from ZUNDA_AUDIO_API, as
// from its chooser) the window builds its sound at the server's rate, opens
// on the server and plays a 44.1 kHz track in tune and in time: a 440 Hz
// tone sounding a quarter second of every half second.
TEST(Gravacao, OnA48kHzJackServerTheWindowPlaysAtTheServersRateInTuneAndInTime) {
    ASSERT_TRUE(testing::ServidorJackDeTeste::instalado()) << "falta o jackd2: scripts/instalar-dependencias o instala";
    testing::TempDir pasta;
    const auto faixa = pasta.path() / "batidas.wav";
    const auto set = pasta.path() / "set.wav";
    std::vector<float> tom = testing::seno(kFreqA, 8, kTaxa, 0.3);
    for (std::size_t i = 0; i < tom.size(); ++i)
        if (std::fmod(static_cast<double>(i) / kTaxa, 0.5) >= 0.25) tom[i] = 0;
    testing::gravar(faixa, testing::wav16({tom, tom}, 44100));

    const testing::ServidorJackDeTeste jack(48000, 256);
    ASSERT_TRUE(jack.subiu()) << "o servidor JACK não subiu";
    ::setenv("ZUNDA_DADOS", (pasta.path() / "dados").c_str(), 1);
    ::setenv("ZUNDA_AUDIO_API", "jack", 1);
    testing::ProcessoFilho filho(
        {ZUNDA_DJ, "--deck1", faixa.string(), "--tocar", "--gravar", set.string(), "--sair-apos", "5"});
    // The window's output is one of the server's clients while it plays.
    bool naJack = false;
    for (int i = 0; i < 100 && !naJack; ++i) {
        naJack = std::system((jack.portas() + " 2>/dev/null | grep -q '^Zunda DJ:'").c_str()) == 0;
        if (!naJack) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const int status = filho.esperar();
    ::unsetenv("ZUNDA_AUDIO_API");
    ::unsetenv("ZUNDA_DADOS");
    EXPECT_TRUE(naJack) << "the window's output did not open on the JACK server";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);

    constexpr double kServidor = 48000;
    const std::vector<float> gravado = lerWav(set, 48000);
    const std::vector<std::size_t> a = ataques(gravado, kServidor);
    ASSERT_GE(a.size(), 4u) << "the beats are heard";
    for (std::size_t i = 1; i < a.size(); ++i)
        EXPECT_NEAR((a[i] - a[i - 1]) / kServidor, 0.5, 0.011) << "beat " << i;
    // Within one sounding quarter second, past its attack.
    const auto de = a[1] + static_cast<std::size_t>(0.03 * kServidor);
    EXPECT_NEAR(frequencia(gravado, de, static_cast<std::size_t>(0.18 * kServidor), kServidor), kFreqA, 1.0);
}

}  // namespace
}  // namespace zunda::app
