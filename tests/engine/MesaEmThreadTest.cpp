// Two decks and the mixer sounding on the null device's own thread while the
// UI thread loads tracks (decoded on the deck's worker), plays with keylock,
// uses CUE, loops, hot cues and sync, and reads the meters: the audio thread
// must neither allocate, free nor lock, and nothing may race (this test is
// also what the ThreadSanitizer build runs for the engine).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ArquivosDeAudio.h"
#include "DeckMesa.h"
#include "GuardaDeTempoReal.h"
#include "Sinais.h"
#include "TempDir.h"
#include "engine/AudioEngine.h"
#include "engine/mixer/Mixer.h"
#include "platform/AudioNullDevice.h"

using namespace zunda;
namespace zt = zunda::testing;
using namespace zunda::engine;
using namespace zunda::engine::teste;

TEST(MesaEmThread, DecksAndMixerOnTheDeviceThreadWhileTheUiPlaysAndReadsMeters) {
    zt::TempDir pasta;
    std::vector<std::filesystem::path> arquivos;
    for (int i = 0; i < 4; ++i) {
        arquivos.push_back(pasta.path() / ("faixa" + std::to_string(i) + ".wav"));
        const auto x = zt::groove(120 + 2 * i, 6, 44100);
        zt::gravar(arquivos.back(), zt::wav16({x, x}, 44100));
    }

    AudioContext ctx{44100};
    platform::ManualClock clock;
    platform::ManualDispatcher ui;
    zt::AnalisadorFalso analisador;
    Deck a{ctx, "A", clock, ui};
    Deck b{ctx, "B", clock, ui};
    Mixer mixer(ctx);
    mixer.addChannel(a, 0);
    mixer.addChannel(b, 1);
    AudioEngine motor(ctx);
    motor.setSource(&mixer);
    platform::AudioNullDevice nulo(2, 44100, 256);

    zerarContagem();
    ASSERT_TRUE(nulo.start(motor));
    int carregadas = 0, pedidas = 0;
    double picoDoMaster = 0, picoDosCanais = 0;
    auto carregar = [&](Deck& d, int i) {
        ++pedidas;
        d.load(arquivos[static_cast<std::size_t>(i)], analisador, [&](const std::string& erro) {
            EXPECT_EQ(erro, "");
            ++carregadas;
        });
    };
    carregar(a, 0);
    carregar(b, 1);
    for (int passo = 0; passo < 120; ++passo) {
        Deck& d = passo % 2 ? b : a;
        if (d.track) {
            switch (passo / 2 % 10) {
                case 0:
                    d.setKeylock(true);
                    d.setTempo(passo % 4 ? 4 : -3);
                    d.play();
                    break;
                case 1:
                    d.cueDown();
                    break;
                case 2:
                    d.cueUp();
                    d.play();
                    break;
                case 3:
                    d.beatLoop(1);
                    break;
                case 4:
                    d.exitLoop();
                    d.loopIn();
                    break;
                case 5:
                    d.loopOut();
                    d.reloop();
                    break;
                case 6:
                    d.hotCue(0);
                    d.syncTo(passo % 2 ? a : b);
                    break;
                case 7:
                    mixer.setXfader(passo % 4 ? 0.2 : 0.8);
                    d.beatJump(-4);
                    break;
                case 8:
                    if (passo < 100) carregar(d, 2 + passo % 2);  // a load over a playing track
                    break;
                default:
                    d.setKeylock(false);
                    break;
            }
        }
        // The UI's frame: reports, meters, the playhead.
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        ui.runPending();
        a.receberRelatorios();
        b.receberRelatorios();
        for (const auto& c : mixer.channels)
            picoDosCanais = std::max(picoDosCanais, c->level());
        float janela[1024];
        mixer.masterAnalyser.getFloatTimeDomainData(janela, 1024);
        for (float v : janela)
            picoDoMaster = std::max(picoDoMaster, static_cast<double>(std::fabs(v)));
        EXPECT_TRUE(std::isfinite(a.livePos()) && std::isfinite(b.livePos()));
    }
    nulo.stop();
    const auto c = contagem();
    // Loads still decoding finish on the UI thread after the device stopped.
    for (int i = 0; i < 500 && carregadas < pedidas; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ui.runPending();
    }

    EXPECT_GE(pedidas, 6);
    EXPECT_EQ(carregadas, pedidas);
    EXPECT_GT(nulo.buffersPulled(), 50);
    EXPECT_EQ(ctx.droppedCommands(), 0u);
    EXPECT_GT(picoDosCanais, 0.05) << "the decks sounded";
    EXPECT_GT(picoDoMaster, 0.01) << "through the mixer";
    if (!guardaAtiva()) GTEST_SKIP() << "sanitizer build: the guard is off";
    EXPECT_EQ(c.alocacoes, 0u);
    EXPECT_EQ(c.liberacoes, 0u);
    EXPECT_EQ(c.travas, 0u);
}
