// The mixer model's BEAT FX as it reaches the sound: CH SELECT's routing, the
// insert's configuration, the arrows at the ends of each effect's steps and
// the section without power.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "devices/DJM900.h"
#include "engine/Realtime.h"
#include "engine/djm/SomDjm.h"
#include "platform/Clock.h"

namespace zunda::devices {
namespace {

using engine::djm::RotaFx;

class DJM900FxTest : public ::testing::Test {
protected:
    platform::ManualClock relogio{10000};
    DJM900 m{relogio, [] {
                 OpcoesDJM900 o;
                 o.fase = 99;
                 return o;
             }()};

    void tocar(double x, double y) {
        m.pointerDown({x, y});
        m.pointerUp({x, y});
    }
    const djm::Entrada& lampada(std::string_view id) {
        for (const djm::Entrada& e : djm::REGISTRO())
            if (e.id == id) return e;
        throw std::runtime_error("sem entrada");
    }
};

TEST_F(DJM900FxTest, ChSelectSendsItsSourcesThroughTheInsert) {
    m.definir("assign", std::string("A"), 1);
    m.definir("assign", std::string("B"), 2);
    m.definir("assign", std::string("B"), 4);
    struct Caso {
        const char* canal;
        RotaFx rota;
    };
    for (const Caso& c : {Caso{"MASTER", {{}, false, true}}, Caso{"3", {{false, false, true, false}, false, false}},
                          Caso{"MIC", {{}, true, false}}, Caso{"XF-A", {{true, false, false, false}, false, false}},
                          Caso{"XF-B", {{false, true, false, true}, false, false}}}) {
        m.definir("fxcanal", std::string(c.canal));
        EXPECT_EQ(m.rotaFx(), c.rota) << c.canal;
    }
    // Moving a channel's switch to A takes it out of XF-B at once.
    m.definir("assign", std::string("A"), 2);
    EXPECT_EQ(m.rotaFx(), (RotaFx{{false, false, false, true}, false, false}));
}

TEST_F(DJM900FxTest, TheInsertGetsTheStepInSecondsTheTempoAndTheBands) {
    engine::djm::ConfiguracaoBeat e = m.configuracaoFx();
    EXPECT_EQ(e.efeito, "echo");
    EXPECT_DOUBLE_EQ(e.bpm, 128);
    EXPECT_DOUBLE_EQ(e.beats, 1);
    EXPECT_DOUBLE_EQ(e.T, 0.46875);
    EXPECT_FALSE(e.pct.has_value());
    EXPECT_FALSE(e.on);

    m.definir("beatfx", std::string("filter"));  // starts on "4"
    m.setBpm(120);
    m.definir("fxnivel", 0.8);
    m.definir("fxfreq", Bandas{false, true, false});
    m.definir("fxon", true);
    e = m.configuracaoFx(true);
    EXPECT_DOUBLE_EQ(e.T, 2);
    EXPECT_DOUBLE_EQ(e.beats, 4);
    EXPECT_DOUBLE_EQ(e.nivel, 0.8);
    EXPECT_EQ(e.bandas, (engine::djm::BandasFx{false, true, false}));
    EXPECT_TRUE(e.on);
    EXPECT_TRUE(e.reiniciar);

    // A percentage effect runs on one beat and carries its percentage.
    m.definir("beatfx", std::string("reverb"));
    m.definir("fxbeat", 70.0);
    e = m.configuracaoFx();
    EXPECT_DOUBLE_EQ(e.beats, 1);
    EXPECT_DOUBLE_EQ(e.T, 0.5);
    EXPECT_EQ(e.pct, 70);

    // With ON pressed and no power: configured off, blank screen, no lamp.
    m.plugar("ac", false);
    EXPECT_FALSE(m.configuracaoFx().on);
    EXPECT_EQ(m.telaFx().efeito, "");
    EXPECT_EQ(m.telaFx().parametro, "");
    for (int passo = 0; passo < 8; ++passo) {
        relogio.advance(61);  // across the beat's phases
        EXPECT_FALSE(m.botaoAceso(lampada("fxon")));
        EXPECT_FALSE(m.botaoAceso(lampada("tap")));
    }
}

TEST_F(DJM900FxTest, ArrowsStopAtTheEndsOfEachEffectsSteps) {
    struct Caso {
        const char* efeito;
        double x;  // "◀" or "▶"
        Valor fim;
    };
    const double menos = 281, mais = 312;
    for (const Caso& c : {Caso{"filter", menos, std::string("1/4")}, Caso{"echo", mais, std::string("16")},
                          Caso{"echo", menos, std::string("1/16")}, Caso{"filter", mais, std::string("64")},
                          Caso{"reverb", mais, 100.0}, Caso{"pitch", menos, -50.0}}) {
        m.definir("beatfx", std::string(c.efeito));
        for (int i = 0; i < 14; ++i)
            tocar(c.x, 147);
        EXPECT_EQ(m.valor("fxbeat"), c.fim) << c.efeito << " " << c.x;
    }
}

TEST_F(DJM900FxTest, LampsFollowTheFreeRunningBeatClock) {
    // At 120 BPM a beat is 500 ms: TAP lights for its first 18 %, ON/OFF for 75 %.
    m.setBpm(120);
    m.definir("fxon", true);
    struct Caso {
        double fase;
        bool tap, on;
    };
    for (const Caso& c : {Caso{0.1, true, true}, Caso{0.5, false, true}, Caso{0.9, false, false}}) {
        const double agora = relogio.now();
        const double alvo = std::floor(agora / 500) * 500 + 500 + c.fase * 500;
        relogio.advance(alvo - agora);
        EXPECT_EQ(m.botaoAceso(lampada("tap")), c.tap) << c.fase;
        EXPECT_EQ(m.botaoAceso(lampada("fxon")), c.on) << c.fase;
    }
}

TEST_F(DJM900FxTest, JacksAreDeadAtPhaseSixAndPulseThreeTimesAtSeven) {
    DJM900 seis(relogio);  // phase 6
    EXPECT_FALSE(seis.aparenciaDe("traseiro").vivo);
    seis.definirFase(7);
    double maior = 0;
    for (int ms = 0; ms < 3 * 2400; ms += 100) {
        maior = std::max(maior, seis.aparenciaDe("traseiro").brilho);
        relogio.advance(100);
    }
    EXPECT_GT(maior, 1.5);
    EXPECT_TRUE(seis.aparenciaDe("traseiro").vivo);
    relogio.advance(500);
    EXPECT_DOUBLE_EQ(seis.aparenciaDe("traseiro").brilho, 1);
}

// A 1 kHz sine on channel 1, as a deck's output.
struct Seno {
    struct Saida {
        engine::AudioBlock block;
        const engine::AudioBlock& render(const engine::Quantum& q) noexcept {
            for (int i = 0; i < engine::kQuantumFrames; ++i)
                block.data[0][i] = block.data[1][i] = static_cast<float>(
                    0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(q.frame + i) / q.sampleRate));
            block.channels = 2;
            block.silent = false;
            return block;
        }
    } out;
};

TEST_F(DJM900FxTest, ChSelectDecidesWhichSourceTheLinkedInsertTakes) {
    engine::AudioContext ctx;
    Seno seno;
    engine::djm::SomDjm som(ctx, {engine::ChannelSource::of(seno), {}, {}, {}}, {"CD", "CD", "CD", "CD"});
    m.ligarSom(&som);
    m.definir("fader", 1.0, 1);
    // RMS of the master in the open and the shut half of each TRANS step
    // (0.25 s at 120 BPM on "1/2"), counted from the change.
    const auto metades = [&] {
        double soma[2] = {0, 0};
        engine::RealtimeScope tempoReal;
        for (int k = 0; k < 345; ++k) {  // 1 s
            ctx.beginQuantum();
            engine::AudioBlock master, fone;
            master.clear(2);
            fone.clear(2);
            som.render({ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()}, master, fone);
            for (int i = 0; i < engine::kQuantumFrames; ++i) {
                const double fase = std::fmod((k * engine::kQuantumFrames + i) / ctx.sampleRate(), 0.25) / 0.25;
                if (fase > 0.1 && fase < 0.4) soma[0] += master.data[0][i] * master.data[0][i];
                if (fase > 0.6 && fase < 0.9) soma[1] += master.data[0][i] * master.data[0][i];
            }
            ctx.endQuantum();
        }
        return std::pair{soma[0], soma[1]};
    };
    m.setBpm(120);
    m.definir("beatfx", std::string("trans"));
    m.definir("fxnivel", 1.0);
    struct Caso {
        const char* canal;
        bool gateado;
    };
    for (const Caso& c : {Caso{"2", false}, Caso{"1", true}, Caso{"XF-A", false}, Caso{"MASTER", true}}) {
        m.definir("fxcanal", std::string(c.canal));
        m.definir("fxon", false);
        m.definir("fxon", true);  // the trans wave starts with ON
        const auto [aberta, fechada] = metades();
        EXPECT_GT(aberta, 0.1) << c.canal;
        if (c.gateado) {
            EXPECT_LT(fechada, 1e-4 * aberta) << c.canal;
        } else {
            EXPECT_NEAR(fechada / aberta, 1, 0.05) << c.canal;
        }
    }
    // Channel 1 on side A: XF-A takes it.
    m.definir("assign", std::string("A"), 1);
    m.definir("fxcanal", std::string("XF-A"));
    m.definir("fxon", false);
    m.definir("fxon", true);
    const auto [aberta, fechada] = metades();
    EXPECT_LT(fechada, 1e-4 * aberta);
    // Power off and on: ON counts again only with power.
    m.plugar("power", false);
    EXPECT_FALSE(som.beatFx.configuracao().on);
    EXPECT_DOUBLE_EQ(m.alavancaPowerY(), 29.4);
    m.plugar("power", true);
    EXPECT_TRUE(som.beatFx.configuracao().on);
    EXPECT_DOUBLE_EQ(m.alavancaPowerY(), 26);
    m.ligarSom(nullptr);
}

}  // namespace
}  // namespace zunda::devices
