// zunda-cli tocar: a file through a deck and the mixer into a WAV, with the
// automatic gain as the settings say; what comes out is measured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

#include "ArquivosDeAudio.h"
#include "Medidas.h"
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
        menor = std::min(menor, t.lufs);
        maior = std::max(maior, t.lufs);
        EXPECT_LT(t.pico, 0.97) << "the limiter keeps the master under full scale";
    }
    EXPECT_LE(maior - menor, 1.0) << "-20, -14 and -8 LUFS within 1 LU of each other on the master";
    // The loud track peaks near -1 dBFS, not 10 dB under its source.
    EXPECT_GT(20 * std::log10(com[2].pico), -3.0);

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
