// Two decks and the mixer sounding on the null device's own thread while the
// UI thread works the decks and reads the meters, one scenario at a time:
// loading (decoded on the deck's worker, over a playing track), playing with
// keylock, CUE, loops, sync, and the meters alone. In each the audio thread
// must neither allocate, free nor lock. The same scenarios are the engine's
// ThreadSanitizer run: nothing here may race.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "ArquivosDeAudio.h"
#include "DeckMesa.h"
#include "GuardaDeTempoReal.h"
#include "Sinais.h"
#include "TempDir.h"
#include "engine/MotorDeAudio.h"
#include "engine/mixer/Mixer.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"
#include "platform/sistema/DispositivoNulo.h"

using namespace zunda;
namespace zt = zunda::testing;
using namespace zunda::engine;
using namespace zunda::engine::teste;

namespace {

// The booth on a real device thread, driven from the test's (UI) thread.
class Cabine {
public:
    Cabine() {
        for (int i = 0; i < 3; ++i) {
            arquivos_.push_back(pasta_.path() / ("faixa" + std::to_string(i) + ".wav"));
            const auto x = zt::groove(120 + 2 * i, 6, 44100);
            zt::gravar(arquivos_.back(), zt::wav16({x, x}, 44100));
        }
        mixer.addChannel(a, 0);
        mixer.addChannel(b, 1);
        motor_.usarFonte(&mixer);
    }

    // Loads a file through the deck's decoder; `pedidas`/`carregadas` count them.
    void carregar(Deck& d, int i) {
        ++pedidas;
        d.load(arquivos_[static_cast<std::size_t>(i % arquivos_.size())], analisador_, [this](const std::string& erro) {
            EXPECT_EQ(erro, "");
            ++carregadas;
        });
    }
    // Runs the UI thread until the loads asked for have landed.
    void esperarCargas() {
        for (int i = 0; i < 1000 && carregadas < pedidas; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ui.runPending();
        }
        ASSERT_EQ(carregadas, pedidas);
    }

    // One UI frame: reports, the channel and master meters, the playheads.
    void quadro() {
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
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

    bool ligar() { return nulo_.start(motor_); }
    void desligar() { nulo_.stop(); }
    int buffers() const { return nulo_.buffersPulled(); }

    AudioContext ctx{44100};
    platform::ManualClock clock;
    platform::ManualDispatcher ui;
    platform::DecodificadorFFmpeg decodificador{44100};
    Deck a{ctx, "A", clock, ui, decodificador};
    Deck b{ctx, "B", clock, ui, decodificador};
    Mixer mixer{ctx};
    int pedidas = 0, carregadas = 0;
    double picoDosCanais = 0, picoDoMaster = 0;

private:
    zt::TempDir pasta_;
    std::vector<std::filesystem::path> arquivos_;
    zt::AnalisadorFalso analisador_;
    MotorDeAudio motor_{ctx};
    platform::DispositivoNulo nulo_{2, 44100, 256};
};

struct Cena {
    const char* nome;
    // What the UI does at frame k (of 50) to deck d, the other deck being o.
    std::function<void(Cabine&, Deck& d, Deck& o, int k)> passo;
};

const std::vector<Cena>& cenas() {
    static const std::vector<Cena> c = {
        {"carregar",
         [](Cabine& m, Deck& d, Deck&, int k) {
             if (k % 12 == 5) m.carregar(d, k);  // over the playing track, whose audio goes back to the UI
             if (k % 12 == 9) d.play();
         }},
        {"keylock",
         [](Cabine&, Deck& d, Deck&, int k) {
             d.setKeylock(k % 10 < 7);
             d.setTempo(static_cast<double>(k % 7) - 3);
             if (k % 9 == 0) d.bend(0.3);
         }},
        {"cue",
         [](Cabine&, Deck& d, Deck&, int k) {
             switch (k % 6) {
                 case 0:
                     d.cueDown();
                     break;
                 case 1:
                     d.cueUp();
                     break;
                 case 2:
                     d.play();
                     break;
                 case 3:
                     d.setCueHere();
                     break;
                 case 4:
                     d.hotCue(k % 3);
                     break;
                 default:
                     d.pause();
                     break;
             }
         }},
        {"loops",
         [](Cabine&, Deck& d, Deck&, int k) {
             switch (k % 7) {
                 case 0:
                     d.beatLoop(k % 2 ? 0.5 : 4);
                     break;
                 case 1:
                     d.loopScale(2);
                     break;
                 case 2:
                     d.exitLoop();
                     break;
                 case 3:
                     d.loopIn();
                     break;
                 case 4:
                     d.loopOut();
                     break;
                 case 5:
                     d.reloop();
                     break;
                 default:
                     d.setSlip(k % 2 == 0);
                     break;
             }
         }},
        {"sync",
         [](Cabine&, Deck& d, Deck& o, int k) {
             o.setTempo(static_cast<double>(k % 5) * 1.5);
             d.syncTo(o);
             if (k % 8 == 0) d.beatJump(-4);
         }},
        {"medidores", [](Cabine& m, Deck&, Deck&, int k) { m.mixer.setXfader(k % 10 / 10.0); }},
    };
    return c;
}

class MesaEmThread : public ::testing::TestWithParam<Cena> {};

}  // namespace

TEST_P(MesaEmThread, TheAudioThreadNeitherAllocatesFreesNorLocks) {
    Cabine m;
    m.carregar(m.a, 0);
    m.carregar(m.b, 1);
    m.esperarCargas();
    m.a.play();
    m.b.play();

    zerarContagem();
    ASSERT_TRUE(m.ligar());
    for (int k = 0; k < 50; ++k) {
        GetParam().passo(m, k % 2 ? m.b : m.a, k % 2 ? m.a : m.b, k);
        m.quadro();
    }
    m.desligar();
    const auto c = contagem();
    m.esperarCargas();

    EXPECT_GT(m.buffers(), 20);
    EXPECT_EQ(m.ctx.droppedCommands(), 0u);
    EXPECT_GT(m.picoDosCanais, 0.05) << "the decks sounded";
    EXPECT_GT(m.picoDoMaster, 0.01) << "through the mixer";
    if (!guardaAtiva()) GTEST_SKIP() << "sanitizer build: the guard is off";
    EXPECT_EQ(c.alocacoes, 0u);
    EXPECT_EQ(c.liberacoes, 0u);
    EXPECT_EQ(c.travas, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cenas, MesaEmThread, ::testing::ValuesIn(cenas()),
                         [](const ::testing::TestParamInfo<Cena>& i) { return std::string(i.param.nome); });
