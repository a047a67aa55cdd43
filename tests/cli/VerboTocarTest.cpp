// zunda-cli tocar: a file through a deck and the mixer into a WAV, with the
// automatic gain as the settings say; what comes out is measured. And in real
// time on JACK's dummy server, the sound server of a booth without a card.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <numbers>
#include <regex>
#include <sstream>

#include "ArquivosDeAudio.h"
#include "Medidas.h"
#include "ServidorJackDeTeste.h"
#include "TempDir.h"
#include "analysis/Loudness.h"
#include "cli/Verbos.h"
#include "engine/AjustesDeSom.h"
#include "platform/Pastas.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"
#include "platform/sqlite/SqliteKeyValueStore.h"

using zunda::cli::executarCli;
using namespace zunda::testing;

namespace {

constexpr int kSr = 44100;

// 20 s of a fat bass and a tone over an off-beat noise hat and a kick at 126
// BPM, stereo, scaled to `lufs`: peaks about 7 dB over the loudness, as
// mastered club music, so -8 LUFS still fits 16 bits.
Canais musica(double lufs) {
    const auto n = static_cast<std::size_t>(20 * kSr);
    std::vector<float> l(n), r(n);
    std::uint32_t s = 12345;
    const double pi2 = 2 * std::numbers::pi, batida = 60.0 / 126;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSr;
        const double fase = std::fmod(t, batida);
        s = s * 1664525u + 1013904223u;
        const double ruido = static_cast<double>(s >> 8) / 8388608.0 - 1;
        const double hat = fase > batida / 2 ? 0.06 * std::exp(-(fase - batida / 2) / 0.02) * ruido : 0.0;
        const double kick = 0.35 * std::exp(-fase / 0.08) * std::sin(pi2 * 55 * fase);
        const double acorde = 0.25 * std::tanh(3 * std::sin(pi2 * 110 * t)) + 0.08 * std::sin(pi2 * 330 * t);
        l[i] = static_cast<float>(kick + acorde + hat);
        r[i] = static_cast<float>(kick + acorde + 0.7 * hat);
    }
    Canais c{l, r};
    const double ganho = std::pow(10.0, (lufs - zunda::analysis::loudnessIntegrada(c, kSr)) / 20);
    for (auto& canal : c)
        for (float& v : canal)
            v = static_cast<float>(v * ganho);
    return c;
}

struct Tocado {
    double lufs = 0;
    double pico = 0;
};

Tocado tocar(const std::filesystem::path& entrada, const std::filesystem::path& saida) {
    std::ostringstream out, err;
    EXPECT_EQ(executarCli({"tocar", entrada.string(), "--segundos", "15", "--gravar", saida.string()}, out, err), 0)
        << err.str();
    const auto d = zunda::platform::DecodificadorFFmpeg(kSr).decodificar(saida);
    EXPECT_TRUE(d.ok()) << d.erro;
    Tocado t;
    t.lufs = zunda::analysis::loudnessIntegrada(d.canais, kSr);
    for (const auto& c : d.canais)
        for (float v : c)
            t.pico = std::max(t.pico, static_cast<double>(std::fabs(v)));
    EXPECT_NEAR(d.duracao(), 15, 0.01);
    return t;
}

// The full path of `nome` on PATH, or empty.
}  // namespace

TEST(VerboTocar, AutomaticGainBringsQuietAndLoudTracksTogetherOnTheMaster) {
    TempDir dir;
    ::setenv("ZUNDA_DADOS", dir.path().c_str(), 1);
    for (double lufs : {-20.0, -14.0, -8.0}) {
        const auto c = musica(lufs);
        ASSERT_LT(pico(c[0]), 1.0);
        gravar(dir.path() / (std::to_string(static_cast<int>(lufs)) + ".wav"), wav16(c, kSr));
    }
    const auto medir = [&] {
        std::vector<Tocado> r;
        for (int lufs : {-20, -14, -8})
            r.push_back(tocar(dir.path() / (std::to_string(lufs) + ".wav"), dir.path() / "saida.wav"));
        return r;
    };

    // The settings by default: automatic gain on.
    const auto com = medir();
    double menor = 0, maior = -100;
    for (const Tocado& t : com) {
        std::cout << "[ganho] no master: " << t.lufs << " LUFS, pico " << 20 * std::log10(t.pico) << " dBFS\n";
        menor = std::min(menor, t.lufs);
        maior = std::max(maior, t.lufs);
        EXPECT_LT(t.pico, 0.97) << "the limiter keeps the master under full scale";
    }
    EXPECT_LE(maior - menor, 1.0) << "-20, -14 and -8 LUFS within 1 LU of each other on the master";
    // The loud track peaks near -1 dBFS, not 10 dB under its source.
    EXPECT_NEAR(20 * std::log10(com[2].pico), -1.0, 0.5);

    // Turned off in the program's settings: the tracks keep their differences.
    {
        zunda::platform::SqliteKeyValueStore ajustes(zunda::platform::caminhoDoBanco());
        zunda::engine::AjustesDeSom a;
        a.ganhoAutomatico = false;
        ASSERT_TRUE(a.gravar(ajustes));
    }
    const auto sem = medir();
    EXPECT_NEAR(sem[2].lufs - sem[0].lufs, 12, 1.0);
    ::unsetenv("ZUNDA_DADOS");
}

TEST(VerboTocar, BadLinesAreRefusedWithTheirReason) {
    struct Caso {
        std::vector<std::string> args;
        const char* motivo;
    };
    const Caso casos[] = {
        {{"tocar", "a.wav"}, "falta --gravar"},
        {{"tocar", "--gravar", "s.wav"}, "falta o ARQUIVO"},
        {{"tocar", "a.wav", "--gravar", "s.wav", "--tempo", "8%"}, "tempo inválido"},
        {{"tocar", "a.wav", "--gravar", "s.wav", "--keylock", "media"}, "keylock inválido"},
        {{"tocar", "a.wav", "--gravar", "s.wav", "--segundos", "0"}, "segundos inválidos"},
    };
    for (const Caso& c : casos) {
        std::ostringstream out, err;
        EXPECT_EQ(executarCli(c.args, out, err), 2) << c.motivo;
        EXPECT_NE(err.str().find(c.motivo), std::string::npos) << err.str();
    }
    std::ostringstream out, err;
    EXPECT_EQ(executarCli({"tocar", "/nao/existe.wav", "--gravar", "/tmp/x.wav"}, out, err), 1);
    EXPECT_FALSE(err.str().empty());
}

// Both decks with keylock in high quality on JACK's dummy driver at 48 kHz and
// 128 frames: the card opens on JACK at that period (not at another rate) and
// the late buffers are counted in the pill's words. How many come late
// depends on the machine's load, so the count is printed, not judged.
TEST(VerboTocar, PlaysInRealTimeOnJacksDummyServerAt128Frames) {
    ASSERT_TRUE(ServidorJackDeTeste::instalado()) << "falta o jackd2: scripts/instalar-dependencias o instala";
    TempDir dir;
    ::setenv("ZUNDA_DADOS", dir.path().c_str(), 1);
    const ServidorJackDeTeste jack(48000, 128);
    ASSERT_TRUE(jack.subiu()) << "o servidor JACK não subiu";
    const auto musica1 = dir.path() / "musica.wav";
    gravar(musica1, wav16(musica(-14), kSr));

    // At another rate than the server's the card does not open, and says why in words a DJ can act on.
    {
        std::ostringstream out, err;
        EXPECT_EQ(executarCli({"tocar", musica1.string(), "--placa", "jack", "--segundos", "1"}, out, err), 1);
        EXPECT_NE(err.str().find("está a 48000 Hz e o som do Zunda DJ foi montado a 44100 Hz"), std::string::npos)
            << err.str();
    }
    std::ostringstream out, err;
    EXPECT_EQ(executarCli({"tocar", musica1.string(), "--deck2", musica1.string(), "--keylock", "alta", "--tempo", "4",
                           "--taxa", "48000", "--placa", "jack", "--periodo", "128", "--segundos", "2"},
                          out, err),
              0)
        << err.str();
    EXPECT_NE(err.str().find("tocando em system, período de 128 quadros"), std::string::npos) << err.str();
    // The longest render is timed against the period (2.667 ms): what tells a slow render from a late thread.
    EXPECT_TRUE(std::regex_search(err.str(), std::regex("render mais longo: [0-9]+\\.[0-9]{3} ms de um período de "
                                                        "2\\.667 ms\n")))
        << err.str();
    EXPECT_TRUE(
        std::regex_match(out.str(), std::regex("Saída 2 canais · [0-9]+ falhas? \\(2 s, período de 128 quadros\\)\n")))
        << out.str();
    const std::size_t render = err.str().rfind("render mais longo");
    std::cout << "[jack 128] " << out.str() << (render == std::string::npos ? "" : err.str().substr(render));
    ::unsetenv("ZUNDA_DADOS");
}
