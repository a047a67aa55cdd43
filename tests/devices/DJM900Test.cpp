// The mixer model: values by code and by pointer, the pointer laws, lamps,
// phases and the BEAT FX steps.

#include "devices/DJM900.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/Realtime.h"
#include "engine/djm/SomDjm.h"
#include "platform/Clock.h"

namespace zunda::devices {
namespace {

struct Aviso {
    std::string controle;
    Valor valor;
    int canal;
    bool operator==(const Aviso&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Aviso& a) {
    return o << a.controle << "@" << a.canal;
}

class DJM900Test : public ::testing::Test {
protected:
    platform::ManualClock relogio{10000};
    std::vector<Aviso> avisos;
    std::vector<Aviso> eventos;

    std::unique_ptr<DJM900> criar(int fase, std::map<std::string, ValorInicial> inicial = {}, bool travado = false) {
        OpcoesDJM900 o;
        o.fase = fase;
        o.travado = travado;
        o.inicial = std::move(inicial);
        o.aoMexer = [this](const std::string& c, const Valor& v, int canal) { avisos.push_back({c, v, canal}); };
        auto m = std::make_unique<DJM900>(relogio, std::move(o));
        m->on("mexer", [this, p = m.get()] {
            eventos.push_back({p->ultimaMexida.controle, p->ultimaMexida.valor, p->ultimaMexida.canal});
        });
        return m;
    }

    static Ponteiro em(double x, double y, bool shift = false) { return {x, y, 1, shift}; }

    static void tocar(DJM900& m, double x, double y) {
        m.pointerDown(em(x, y));
        m.pointerUp(em(x, y));
    }

    static const djm::Entrada& entrada(std::string_view id, const Valor& botao = {}, int canal = 0) {
        for (const djm::Entrada& e : djm::REGISTRO())
            if (e.id == id && e.canal == canal &&
                (std::holds_alternative<std::monostate>(botao) || e.valorDoBotao == botao))
                return e;
        throw std::runtime_error("sem entrada");
    }

    static double num(const Valor& v) { return std::get<double>(v); }
    static std::string txt(const Valor& v) { return std::get<std::string>(v); }
};

TEST_F(DJM900Test, DefinirWithoutAChannelSetsAllFourAndTellsNobody) {
    auto m = criar(6);
    EXPECT_TRUE(m->definir("fader", 0.7));
    for (int c = 1; c <= 4; ++c)
        EXPECT_DOUBLE_EQ(num(m->valor("fader", c)), 0.7);
    m->definir("fader", 0.2, 3);
    EXPECT_DOUBLE_EQ(num(m->valor("fader")), 0.7);  // channel 1 when none is given
    EXPECT_DOUBLE_EQ(num(m->valor("fader", 3)), 0.2);
    // Global ids ignore a channel.
    EXPECT_TRUE(m->definir("master", 1.5, 2));
    EXPECT_DOUBLE_EQ(num(m->valor("master")), 1);
    EXPECT_TRUE(avisos.empty());
    EXPECT_TRUE(eventos.empty());
}

TEST_F(DJM900Test, DefinirRejectsWhatDoesNotFit) {
    auto m = criar(99);
    EXPECT_FALSE(m->definir("naoexiste", 0.5));
    EXPECT_FALSE(m->definir("trim", std::string("alto")));
    EXPECT_FALSE(m->definir("curvafader", 1.5));
    EXPECT_FALSE(m->definir("assign", std::string("C")));
    EXPECT_FALSE(m->definir("input", std::string("PHONO"), 1));  // channel 1 has LINE
    EXPECT_FALSE(m->definir("input", std::string("PHONO")));     // not on every channel
    EXPECT_TRUE(m->definir("input", std::string("phono"), 2));   // any case
    EXPECT_EQ(txt(m->valor("input", 2)), "PHONO");
    EXPECT_FALSE(m->definir("corfx", std::string("wah")));
    EXPECT_FALSE(m->definir("fader", 0.5, 5));
    EXPECT_DOUBLE_EQ(num(m->valor("trim")), 0.5);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(m->valor("naoexiste")));
}

TEST_F(DJM900Test, InicialListsAndSingleValues) {
    auto m = criar(6, {{"fader", std::vector<Valor>{0.85, 0.85, 0.0, 0.0}},
                       {"trim", Valor{0.6}},
                       {"hi", std::vector<Valor>{0.3}},
                       {"corfx", Valor{std::string("filter")}},
                       {"fxbeat", Valor{std::string("4")}}});
    const double faders[] = {0.85, 0.85, 0, 0};
    for (int c = 1; c <= 4; ++c) {
        EXPECT_DOUBLE_EQ(num(m->valor("fader", c)), faders[c - 1]) << c;
        EXPECT_DOUBLE_EQ(num(m->valor("trim", c)), 0.6) << c;
        EXPECT_DOUBLE_EQ(num(m->valor("hi", c)), c == 1 ? 0.3 : 0.5) << c;  // the rest keep their defaults
    }
    EXPECT_EQ(txt(m->valor("corfx")), "filter");
    EXPECT_EQ(txt(m->valor("fxbeat")), "1");  // ECHO's own start; `inicial` cannot set it
    EXPECT_TRUE(avisos.empty());
}

TEST_F(DJM900Test, DefaultsAsTheDeviceStarts) {
    OpcoesDJM900 o;
    o.ligacao = {"cd", "LINE", "Phono", "DIGITAL"};
    DJM900 m(relogio, o);
    const EstadoDJM s = m.estado();
    EXPECT_EQ(s.fase, 6);
    EXPECT_TRUE(s.ligado);
    EXPECT_EQ(s.canais[0].input, "CD");
    EXPECT_EQ(s.canais[2].input, "PHONO");
    EXPECT_EQ(s.canais[1].assign, "THRU");
    EXPECT_DOUBLE_EQ(s.canais[0].fader, 0);
    EXPECT_DOUBLE_EQ(s.master, 0.8);
    EXPECT_DOUBLE_EQ(s.crossfader, 0.5);
    EXPECT_DOUBLE_EQ(s.curvafader, 1);
    EXPECT_DOUBLE_EQ(s.mic.mic, 0);
    EXPECT_DOUBLE_EQ(s.mic.michi, 0.5);
    EXPECT_EQ(s.mic.micon, "OFF");
    EXPECT_EQ(s.split, "STEREO");
    EXPECT_EQ(s.corfx, "");
    EXPECT_EQ(s.fx.efeito, "echo");
    EXPECT_EQ(s.fx.canal, "MASTER");
    EXPECT_EQ(s.fx.modo, "AUTO");
    EXPECT_DOUBLE_EQ(s.fx.bpm, 128);
    EXPECT_EQ(s.fx.ms, 469);
    EXPECT_TRUE(s.cabos.at("ch1-cd"));
    EXPECT_FALSE(s.cabos.at("ch2-phono"));  // channel 2 is plugged into LINE, which it lacks
    EXPECT_TRUE(s.cabos.at("ch3-phono"));
    EXPECT_TRUE(s.cabos.at("ch4-digital"));
    EXPECT_FALSE(s.cabos.at("booth"));
    EXPECT_DOUBLE_EQ(s.canais[0].nivel, -120);
}

TEST_F(DJM900Test, LitFilterButtonSwitchesColorFxOff) {
    auto m = criar(10, {{"corfx", Valor{std::string("filter")}}});
    const auto& filter = entrada("corfx", std::string("filter"));
    const auto& space = entrada("corfx", std::string("space"));
    EXPECT_TRUE(m->botaoAceso(filter));
    tocar(*m, 50.6, 196.5);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(m->valor("corfx")));
    EXPECT_FALSE(m->botaoAceso(filter));
    tocar(*m, 16, 176);
    EXPECT_EQ(txt(m->valor("corfx")), "space");
    int acesos = 0;
    for (const djm::Entrada& e : djm::REGISTRO())
        if (e.id == "corfx" && m->botaoAceso(e)) ++acesos;
    EXPECT_EQ(acesos, 1);
    EXPECT_TRUE(m->botaoAceso(space));
    ASSERT_EQ(avisos.size(), 2u);
    EXPECT_EQ(avisos[0], (Aviso{"corfx", Valor{}, 0}));
    EXPECT_EQ(avisos[1], (Aviso{"corfx", std::string("space"), 0}));
}

TEST_F(DJM900Test, SplitSwitchRule) {
    auto m = criar(7);
    const auto& split = entrada("split");
    ASSERT_EQ(split.xs.size(), 2u);
    const double mono = split.xs[0], stereo = split.xs[1];
    tocar(*m, stereo, 259);  // on STEREO, its last position: one back
    EXPECT_EQ(txt(m->valor("split")), "MONO SPLIT");
    tocar(*m, mono, 259);  // on MONO SPLIT: one on
    EXPECT_EQ(txt(m->valor("split")), "STEREO");
    tocar(*m, mono - 1, 259);  // the other position: that one
    EXPECT_EQ(txt(m->valor("split")), "MONO SPLIT");

    // A three-position switch moves on from the current one.
    const auto& assign = entrada("assign", {}, 2);
    tocar(*m, assign.xs[1], 318);  // THRU, the current one: on to B
    EXPECT_EQ(txt(m->valor("assign", 2)), "B");
    tocar(*m, assign.xs[2] + 1, 318);  // B is last: back to THRU
    EXPECT_EQ(txt(m->valor("assign", 2)), "THRU");
    tocar(*m, assign.xs[0], 318);
    EXPECT_EQ(txt(m->valor("assign", 2)), "A");
    EXPECT_EQ(avisos.back(), (Aviso{"assign", std::string("A"), 2}));
}

TEST_F(DJM900Test, ClosedControlIsIgnoredAndUntold) {
    auto m = criar(6);
    tocar(*m, 297, 315);  // ON/OFF, phase 9
    tocar(*m, 297, 221);  // the effect selector
    tocar(*m, 16, 176);   // COLOR FX, phase 10
    EXPECT_FALSE(m->fxLigado());
    EXPECT_EQ(txt(m->valor("beatfx")), "echo");
    EXPECT_TRUE(avisos.empty());
    EXPECT_TRUE(eventos.empty());
    EXPECT_FALSE(m->aparenciaDe("fxon").vivo);

    // The phase can change at run time; the new controls pulse.
    m->definirFase(9);
    relogio.advance(1200);
    EXPECT_NEAR(m->aparenciaDe("fxon").brilho, 1.7, 1e-9);
    EXPECT_DOUBLE_EQ(m->aparenciaDe("fader").brilho, 1);
    tocar(*m, 297, 315);
    EXPECT_TRUE(m->fxLigado());
}

TEST_F(DJM900Test, CodeTellsNobodyThePointerTellsBoth) {
    auto m = criar(6);
    m->definir("cue", true, 2);
    EXPECT_TRUE(avisos.empty());
    tocar(*m, 127.8, 211);  // channel 2's CUE
    EXPECT_FALSE(ligadoDe(m->valor("cue", 2)));
    const Aviso esperado{"cue", false, 2};
    EXPECT_EQ(avisos, std::vector<Aviso>{esperado});
    EXPECT_EQ(eventos, std::vector<Aviso>{esperado});
    // `definir` asked to tell does tell.
    m->definir("master", 0.3, 0, true);
    EXPECT_EQ(eventos.back(), (Aviso{"master", 0.3, 0}));
}

TEST_F(DJM900Test, KnobDragShiftAndDoublePress) {
    auto m = criar(6);
    // TRIM of channel 1: 160 pixels for the whole travel.
    m->pointerDown(em(84.5, 66));
    m->pointerMove(em(84.5, 65));  // 1 px: 0.50625 rounds to 0.506
    EXPECT_DOUBLE_EQ(num(m->valor("trim", 1)), 0.506);
    m->pointerMove(em(84.5, 26));  // 40 px
    EXPECT_DOUBLE_EQ(num(m->valor("trim", 1)), 0.75);
    m->pointerMove(em(84.5, -100));  // far beyond: clamped
    EXPECT_DOUBLE_EQ(num(m->valor("trim", 1)), 1);
    m->pointerUp(em(84.5, -100));
    EXPECT_DOUBLE_EQ(num(m->valor("trim", 2)), 0.5);

    relogio.advance(1000);
    // With Shift, 600 pixels: 60 px down is −0.1.
    m->pointerDown(em(84.5, 66, true));
    const size_t antes = avisos.size();
    m->pointerMove(em(84.5, 66.03, true));  // 0.00005: under the least change
    EXPECT_EQ(avisos.size(), antes);
    m->pointerMove(em(84.5, 126, true));
    EXPECT_DOUBLE_EQ(num(m->valor("trim", 1)), 0.9);
    m->pointerUp(em(84.5, 126, true));

    // A second press within 320 ms centres it and starts no drag.
    relogio.advance(300);
    m->pointerDown(em(84.5, 66));
    EXPECT_DOUBLE_EQ(num(m->valor("trim", 1)), 0.5);
    m->pointerMove(em(84.5, 20));
    EXPECT_DOUBLE_EQ(num(m->valor("trim", 1)), 0.5);
    m->pointerUp(em(84.5, 20));

    // After 320 ms a press drags again; a double click centres at once.
    relogio.advance(400);
    m->pointerDown(em(84.5, 66));
    m->pointerMove(em(84.5, 34));
    m->pointerUp(em(84.5, 34));
    EXPECT_DOUBLE_EQ(num(m->valor("trim", 1)), 0.7);
    relogio.advance(1000);
    Ponteiro duplo = em(84.5, 66);
    duplo.duplo = true;
    m->pointerDown(duplo);
    EXPECT_DOUBLE_EQ(num(m->valor("trim", 1)), 0.5);
    EXPECT_DOUBLE_EQ(DJM900::anguloKnob(1), 150);
}

TEST_F(DJM900Test, SelectorStepsAndPressWithoutStep) {
    auto m = criar(7);
    // Channel 1's INPUT SELECT starts on CD (position 2 of 4).
    tocar(*m, 84.5, 39);
    EXPECT_EQ(txt(m->valor("input", 1)), "LINE");
    tocar(*m, 84.5, 39);  // from the last to the first
    EXPECT_EQ(txt(m->valor("input", 1)), "USB");
    // Dragging up 28 px is two steps; further stops at the last position.
    m->pointerDown(em(84.5, 39));
    m->pointerMove(em(84.5, 11));
    EXPECT_EQ(txt(m->valor("input", 1)), "CD");
    m->pointerMove(em(84.5, -200));
    m->pointerUp(em(84.5, -200));
    EXPECT_EQ(txt(m->valor("input", 1)), "LINE");
    EXPECT_EQ(m->posicaoDe(entrada("input", {}, 1)), 3);
}

TEST_F(DJM900Test, FaderAndCrossfaderAreAbsolute) {
    auto m = criar(6);
    m->pointerDown(em(127.8, 241));
    EXPECT_DOUBLE_EQ(num(m->valor("fader", 2)), 1);
    m->pointerMove(em(127.8, 266.5));
    EXPECT_DOUBLE_EQ(num(m->valor("fader", 2)), 0.5);
    m->pointerMove(em(300, 400));  // captured: beyond the bottom is 0
    EXPECT_DOUBLE_EQ(num(m->valor("fader", 2)), 0);
    m->pointerUp(em(300, 400));
    EXPECT_DOUBLE_EQ(m->capaFaderY(2), 292);

    m->pointerDown(em(124.5 + 51 * 0.3337, 353));
    m->pointerUp(em(124.5 + 51 * 0.3337, 353));
    EXPECT_DOUBLE_EQ(num(m->valor("crossfader")), 0.334);
    EXPECT_NEAR(m->capaCrossfaderX(), 124.5 + 0.334 * 51, 1e-9);
}

TEST_F(DJM900Test, LockedMixerIgnoresEverything) {
    auto m = criar(99, {}, true);
    tocar(*m, 127.8, 211);
    tocar(*m, 16, 176);
    tocar(*m, 33, 259);
    m->pointerDown(em(84.5, 66));
    m->pointerMove(em(84.5, 20));
    m->pointerUp(em(84.5, 20));
    m->pointerDown(em(127.8, 241));
    EXPECT_TRUE(avisos.empty());
    EXPECT_DOUBLE_EQ(num(m->valor("trim", 1)), 0.5);
    EXPECT_DOUBLE_EQ(num(m->valor("fader", 2)), 0);
    // Code still changes it, and its lamps show it.
    m->definir("cue", true, 1);
    EXPECT_TRUE(m->botaoAceso(entrada("cue", {}, 1)));
}

TEST_F(DJM900Test, BeatFxStepsPerEffect) {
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

TEST_F(DJM900Test, TapsSetTheTempoAndSwitchToTap) {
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

TEST_F(DJM900Test, TwoFadersAtOnce) {
    auto m = criar(6);
    Ponteiro a = em(84.5, 241), b = em(127.8, 292);
    b.id = 1;
    m->pointerDown(a);
    m->pointerDown(b);
    a.y = 266.5;
    b.y = 241;
    m->pointerMove(a);
    m->pointerMove(b);
    EXPECT_TRUE(m->segurado(entrada("fader", {}, 1)));
    m->pointerUp(a);
    m->pointerUp(b);
    EXPECT_DOUBLE_EQ(num(m->valor("fader", 1)), 0.5);
    EXPECT_DOUBLE_EQ(num(m->valor("fader", 2)), 1);
    EXPECT_FALSE(m->segurado(entrada("fader", {}, 1)));
}

TEST_F(DJM900Test, BeatFxScreen) {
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

TEST_F(DJM900Test, RearJacksToggleFromPhaseSeven) {
    auto m = criar(6);
    m->pointerDownTraseiro({28, 30});  // POWER, closed at phase 6
    EXPECT_TRUE(m->ligado());
    EXPECT_TRUE(avisos.empty());
    m->definirFase(7);
    m->pointerDownTraseiro({28, 30});
    EXPECT_FALSE(m->ligado());
    m->pointerDownTraseiro({279, 30});  // channel 1's LINE
    EXPECT_TRUE(m->cabos().at("ch1-line"));
    m->pointerDownTraseiro({240, 80});  // the LINK port is drawn only
    EXPECT_EQ(avisos,
              (std::vector<Aviso>{{"traseiro", Cabo{"power", false}, 0}, {"traseiro", Cabo{"ch1-line", true}, 0}}));
    EXPECT_EQ(eventos.size(), 2u);
    EXPECT_EQ(m->vista(), "topo");
    m->vista("ambas");
    m->vista("lado");
    EXPECT_EQ(m->vista(), "ambas");
    OpcoesDJM900 o;
    o.vista = "de lado";
    o.cabos = {{"power", false}, {"naoexiste", true}};
    DJM900 outro(relogio, o);
    EXPECT_EQ(outro.vista(), "topo");
    EXPECT_FALSE(outro.ligado());
}

TEST_F(DJM900Test, NoPowerNoLamps) {
    auto m = criar(99);
    m->definir("mastercue", true);
    m->definir("micon", std::string("ON"));
    const auto& cue = entrada("mastercue");
    EXPECT_TRUE(m->botaoAceso(cue));
    EXPECT_TRUE(m->lampadaMicAcesa());
    EXPECT_TRUE(m->plugar("power", false, true));
    EXPECT_FALSE(m->ligado());
    EXPECT_FALSE(m->botaoAceso(cue));
    EXPECT_FALSE(m->lampadaMicAcesa());
    EXPECT_EQ(avisos.back(), (Aviso{"traseiro", Cabo{"power", false}, 0}));
    EXPECT_FALSE(m->plugar("naoexiste", true, true));
    m->plugar("power", true);
    EXPECT_TRUE(m->botaoAceso(cue));
}

// A 1 kHz sine at −5 dBFS peak on both sides, as a deck's output.
struct SenoDeTeste {
    struct Saida {
        engine::AudioBlock block;
        const engine::AudioBlock& render(const engine::Quantum& q) noexcept {
            block.clear(2);
            for (int i = 0; i < engine::kQuantumFrames; ++i)
                block.data[0][i] = block.data[1][i] = static_cast<float>(
                    std::pow(10.0, -5.0 / 20) *
                    std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(q.frame + i) / q.sampleRate));
            block.silent = false;
            return block;
        }
    } out;
};

TEST_F(DJM900Test, EstadoReadsTheLinkedSoundsMeters) {
    auto m = criar(0);
    EXPECT_DOUBLE_EQ(m->estado().canais[0].nivel, -120);  // no sound linked
    engine::AudioContext ctx;
    SenoDeTeste seno;
    engine::djm::SomDjm som(ctx, {engine::ChannelSource::of(seno), {}, {}, {}}, {"CD", "CD", "CD", "CD"});
    {
        engine::RealtimeScope tempoReal;
        engine::AudioBlock master, fone;
        for (int k = 0; k < 40; ++k) {
            ctx.beginQuantum();
            som.render({ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()}, master, fone);
            ctx.endQuantum();
        }
    }
    m->ligarSom(&som);
    const EstadoDJM e = m->estado();
    EXPECT_TRUE(e.canais[0].soa);
    EXPECT_FALSE(e.canais[1].soa);
    EXPECT_NEAR(e.canais[0].nivel, 0, 0.3);
    EXPECT_DOUBLE_EQ(e.canais[1].nivel, -120);
    EXPECT_FALSE(e.canais[0].clip);
    EXPECT_NEAR(e.nivelMaster, 20 * std::log10(0.64), 0.3);
    EXPECT_FALSE(e.somouGrave);
    m->ligarSom(nullptr);
}

TEST_F(DJM900Test, ChangesOnThePanelReachTheLinkedSound) {
    auto m = criar(13);
    engine::AudioContext ctx;
    SenoDeTeste seno;
    engine::djm::SomDjm som(ctx, {engine::ChannelSource::of(seno), {}, {}, {}}, {"CD", "CD", "CD", "CD"});
    // The master's peak over the second half of 0.2 s.
    const auto ouvir = [&] {
        engine::RealtimeScope tempoReal;
        double pico = 0;
        for (int k = 0; k < 70; ++k) {
            ctx.beginQuantum();
            engine::AudioBlock master, fone;
            master.clear(2);
            fone.clear(2);
            som.render({ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()}, master, fone);
            for (int i = 0; k >= 35 && i < engine::kQuantumFrames; ++i)
                pico = std::max(pico, static_cast<double>(std::fabs(master.data[0][i])));
            ctx.endQuantum();
        }
        return pico;
    };
    EXPECT_GT(ouvir(), 0.1);  // the sound alone starts with its faders up
    m->ligarSom(&som);
    EXPECT_LT(ouvir(), 1e-3);                           // the panel's faders start at 0
    const double cheio = 0.562 * 0.64 * 0.562 * 1.104;  // −5 dBFS, MASTER 0.8, the limiter's margin and make-up
    struct Passo {
        const char* oque;
        std::function<void()> fazer;
        double nivel;  // the master's peak after it, as a fraction of `cheio`
        bool soa = true;
    };
    const std::vector<Passo> passos = {
        {"fader by code", [&] { m->definir("fader", 1.0, 1); }, 1},
        {"trim by the student", [&] { m->mexer("trim", 0.0, 1); }, 0, true},
        {"trim back", [&] { m->mexer("trim", 0.5); }, 1},
        {"power off", [&] { m->plugar("power", false, true); }, 0, false},
        {"power on", [&] { m->plugar("power", true); }, 1},
        {"INPUT SELECT on USB", [&] { m->definir("input", std::string("USB"), 1); }, 0, false},
        {"INPUT SELECT on CD", [&] { m->definir("input", std::string("CD"), 1); }, 1},
        {"SWEEP's band far below", [&] { m->definir("corfx", std::string("sweep")), m->definir("cor", 0.0, 1); }, 0.05},
        {"COLOR FX off", [&] { m->mexer("corfx", Valor{}); }, 1},
        {"MASTER", [&] { m->definir("master", 0.4); }, 0.25},
    };
    for (const Passo& p : passos) {
        p.fazer();
        const double nivel = ouvir() / cheio;
        EXPECT_NEAR(nivel, p.nivel, 0.02) << p.oque;
        EXPECT_EQ(m->estado().canais[0].soa, p.soa) << p.oque;
    }
    // DUB ECHO follows the BEAT FX tempo: the music's, then a tapped one.
    m->definir("corfx", std::string("dubecho"));
    m->setBpm(100);
    ouvir();
    EXPECT_NEAR(som.faixas[0]->cor.eco.delayTime.value(), 0.45, 1e-3);
    m->definir("autotap", std::string("TAP"));
    m->definir("tap", 150.0);
    ouvir();
    EXPECT_NEAR(som.faixas[0]->cor.eco.delayTime.value(), 0.3, 1e-3);
    m->ligarSom(nullptr);
}

}  // namespace
}  // namespace zunda::devices
