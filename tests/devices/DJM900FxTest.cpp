// The mixer model's BEAT FX as it reaches the sound: CH SELECT's routing, the
// insert's configuration, the arrows at the ends of each effect's steps and
// the section without power.
#include <gtest/gtest.h>

#include "devices/DJM900.h"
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

}  // namespace
}  // namespace zunda::devices
