// The BEAT FX section: each effect's steps, the arrows, tapping, the screen,
// CH SELECT's routing and the insert's configuration.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "devices/PassosFx.h"
#include "engine/djm/BeatInsert.h"
#include "engine/djm/ConfiguracaoBeat.h"

#include "MixerDeTeste.h"

namespace zunda::devices {
namespace {

using namespace teste;
using engine::djm::RotaFx;

class BeatFxDJM900Test : public MixerDeTeste {};

// The panel's list of effects and the sound path's are one set: an effect the
// panel offers always plays, and the sound has none the panel cannot choose.
TEST(EfeitosBeat, ThePanelAndTheSoundPathKnowTheSameEffects) {
    std::set<std::string> doPainel, doSom;
    for (const EfeitoBeat& e : EFEITOS_BEAT())
        EXPECT_TRUE(doPainel.insert(std::string(e.id)).second) << "twice on the panel: " << e.id;
    for (const engine::djm::EfeitoDoMotor& e : engine::djm::efeitosDoMotor())
        EXPECT_TRUE(doSom.insert(std::string(e.id)).second) << "twice in the sound: " << e.id;
    EXPECT_EQ(doPainel, doSom);
    EXPECT_EQ(doPainel.size(), 14u);
}

TEST_F(BeatFxDJM900Test, BeatFxStepsPerEffect) {
    auto m = criar(9);
    EXPECT_TRUE(m->definir("fxbeat", 0.5));
    EXPECT_EQ(txt(m->valor("fxbeat")), "1/2");
    EXPECT_TRUE(m->definir("fxbeat", std::string("64")));
    EXPECT_EQ(txt(m->valor("fxbeat")), "16");  // moved into ECHO's range
    m->definir("fxbeat", std::string("2"));
    m->definir("beatfx", std::string("filter"));
    EXPECT_EQ(txt(m->valor("fxbeat")), "4");
    // The down arrow stops at FILTER's first step.
    for (int i = 0; i < 8; ++i)
        tocar(*m, 280, 147);  // the "◀" arrow
    EXPECT_EQ(txt(m->valor("fxbeat")), "1/4");
    m->definir("beatfx", std::string("echo"));
    EXPECT_EQ(txt(m->valor("fxbeat")), "2");  // kept while away

    m->definir("beatfx", std::string("reverb"));
    avisos.clear();
    EXPECT_FALSE(m->mexer("fxbeat", 15.0));  // not a REVERB step: ignored, untold
    EXPECT_TRUE(avisos.empty());
    EXPECT_TRUE(m->definir("fxbeat", std::string("30")));
    EXPECT_DOUBLE_EQ(num(m->valor("fxbeat")), 30);
    // A BEAT button on a percentage effect flashes and changes nothing.
    const auto& meio = entrada("fxbeat", std::string("1/2"));
    tocar(*m, meio.centro.x, meio.centro.y);
    EXPECT_DOUBLE_EQ(num(m->valor("fxbeat")), 30);
    EXPECT_TRUE(avisos.empty());
    relogio.advance(130);
    EXPECT_NEAR(m->brilhoDoBotao(meio), 0.5, 1e-9);
    relogio.advance(200);
    EXPECT_DOUBLE_EQ(m->brilhoDoBotao(meio), 1);
    const BeatAtual b = m->beatAtual();
    EXPECT_FALSE(b.fracao.has_value());
    EXPECT_FALSE(b.ms.has_value());

    // On ECHO the button sets its step and lights alone.
    m->definir("beatfx", std::string("echo"));
    tocar(*m, meio.centro.x, meio.centro.y);
    EXPECT_EQ(txt(m->valor("fxbeat")), "1/2");
    EXPECT_TRUE(m->botaoAceso(meio));
    EXPECT_FALSE(m->botaoAceso(entrada("fxbeat", std::string("1"))));
}

TEST_F(BeatFxDJM900Test, TapsSetTheTempoAndSwitchToTap) {
    auto m = criar(9);
    tocar(*m, 305, 165);
    EXPECT_EQ(txt(m->valor("autotap")), "TAP");
    EXPECT_DOUBLE_EQ(num(m->valor("tap")), 0);
    relogio.advance(500);
    tocar(*m, 305, 165);
    EXPECT_DOUBLE_EQ(num(m->valor("tap")), 120);
    EXPECT_DOUBLE_EQ(m->bpmFx(), 120);
    // The mode changed by code: told only the taps.
    for (const Aviso& a : avisos)
        EXPECT_EQ(a.controle, "tap");
    // A pause over 2.2 s starts a new series and keeps the tapped tempo.
    relogio.advance(3000);
    tocar(*m, 305, 165);
    EXPECT_DOUBLE_EQ(num(m->valor("tap")), 120);
    relogio.advance(400);
    tocar(*m, 305, 165);
    EXPECT_DOUBLE_EQ(num(m->valor("tap")), 150);
    // AUTO again: the music's tempo, 128 without one.
    tocar(*m, 280, 165);
    EXPECT_DOUBLE_EQ(m->bpmFx(), 128);
    m->setBpm(124);
    EXPECT_DOUBLE_EQ(m->bpmFx(), 124);
    EXPECT_EQ(m->beatAtual().ms, 484);
}

TEST_F(BeatFxDJM900Test, BeatFxScreen) {
    auto m = criar(9);
    TelaFx t = m->telaFx();
    EXPECT_EQ(t.efeito, "ECHO");
    EXPECT_EQ(t.canal, "MST");
    EXPECT_EQ(t.bpm, "128.0");
    EXPECT_EQ(t.modo, "AUTO");
    EXPECT_EQ(t.passo, "1");
    EXPECT_EQ(t.parametro, "469 ms");
    EXPECT_FALSE(t.efeitoAceso);
    m->definir("beatfx", std::string("reverb"));
    m->definir("fxon", true);
    m->definir("fxcanal", std::string("2"));
    t = m->telaFx();
    EXPECT_EQ(t.passo, "+50%");
    EXPECT_EQ(t.parametro, "LEVEL 50");
    EXPECT_EQ(t.canal, "2");
    EXPECT_TRUE(t.efeitoAceso);
    m->definir("beatfx", std::string("pitch"));
    m->definir("fxbeat", -50.0);
    EXPECT_EQ(m->telaFx().passo, "-50%");
    m->plugar("ac", false);
    EXPECT_EQ(m->telaFx().efeito, "");
    EXPECT_EQ(m->telaFx().bpm, "");
}

TEST_F(BeatFxDJM900Test, ChSelectSendsItsSourcesThroughTheInsert) {
    auto m = criar(99);
    m->definir("assign", std::string("A"), 1);
    m->definir("assign", std::string("B"), 2);
    m->definir("assign", std::string("B"), 4);
    struct Caso {
        const char* canal;
        RotaFx rota;
    };
    for (const Caso& c : {Caso{"MASTER", {{}, false, true}}, Caso{"3", {{false, false, true, false}, false, false}},
                          Caso{"MIC", {{}, true, false}}, Caso{"XF-A", {{true, false, false, false}, false, false}},
                          Caso{"XF-B", {{false, true, false, true}, false, false}}}) {
        m->definir("fxcanal", std::string(c.canal));
        EXPECT_EQ(m->rotaFx(), c.rota) << c.canal;
    }
    // Moving a channel's switch to A takes it out of XF-B at once.
    m->definir("assign", std::string("A"), 2);
    EXPECT_EQ(m->rotaFx(), (RotaFx{{false, false, false, true}, false, false}));
}

TEST_F(BeatFxDJM900Test, TheInsertGetsTheStepInSecondsTheTempoAndTheBands) {
    auto m = criar(99);
    engine::djm::ConfiguracaoBeat e = m->configuracaoFx();
    EXPECT_EQ(e.efeito, "echo");
    EXPECT_DOUBLE_EQ(e.bpm, 128);
    EXPECT_DOUBLE_EQ(e.beats, 1);
    EXPECT_DOUBLE_EQ(e.T, 0.46875);
    EXPECT_FALSE(e.pct.has_value());
    EXPECT_FALSE(e.on);

    m->definir("beatfx", std::string("filter"));  // starts on "4"
    m->setBpm(120);
    m->definir("fxnivel", 0.8);
    m->definir("fxfreq", Bandas{false, true, false});
    m->definir("fxon", true);
    e = m->configuracaoFx(true);
    EXPECT_DOUBLE_EQ(e.T, 2);
    EXPECT_DOUBLE_EQ(e.beats, 4);
    EXPECT_DOUBLE_EQ(e.nivel, 0.8);
    EXPECT_EQ(e.bandas, (engine::djm::BandasFx{false, true, false}));
    EXPECT_TRUE(e.on);
    EXPECT_TRUE(e.reiniciar);

    // A percentage effect runs on one beat and carries its percentage.
    m->definir("beatfx", std::string("reverb"));
    m->definir("fxbeat", 70.0);
    e = m->configuracaoFx();
    EXPECT_DOUBLE_EQ(e.beats, 1);
    EXPECT_DOUBLE_EQ(e.T, 0.5);
    EXPECT_EQ(e.pct, 70);

    // With ON pressed and no power: configured off, blank screen, no lamp.
    m->plugar("ac", false);
    EXPECT_FALSE(m->configuracaoFx().on);
    EXPECT_EQ(m->telaFx().efeito, "");
    EXPECT_EQ(m->telaFx().parametro, "");
    for (int passo = 0; passo < 8; ++passo) {
        relogio.advance(61);  // across the beat's phases
        EXPECT_FALSE(m->botaoAceso(entrada("fxon")));
        EXPECT_FALSE(m->botaoAceso(entrada("tap")));
    }
}

TEST_F(BeatFxDJM900Test, ArrowsStopAtTheEndsOfEachEffectsSteps) {
    auto m = criar(99);
    struct Caso {
        const char* efeito;
        double x;  // "◀" or "▶"
        Valor fim;
    };
    const double menos = 281, mais = 312;
    for (const Caso& c : {Caso{"filter", menos, std::string("1/4")}, Caso{"echo", mais, std::string("16")},
                          Caso{"echo", menos, std::string("1/16")}, Caso{"filter", mais, std::string("64")},
                          Caso{"reverb", mais, 100.0}, Caso{"pitch", menos, -50.0}}) {
        m->definir("beatfx", std::string(c.efeito));
        for (int i = 0; i < 14; ++i)
            tocar(*m, c.x, 147);
        EXPECT_EQ(m->valor("fxbeat"), c.fim) << c.efeito << " " << c.x;
    }
}

}  // namespace
}  // namespace zunda::devices
