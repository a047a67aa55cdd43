// The mixer's pointer laws, pressed in millimetres: knobs, selectors, faders,
// switches, buttons, closed controls, a locked mixer and several pointers.
#include <gtest/gtest.h>

#include "MixerDeTeste.h"

namespace zunda::devices {
namespace {

using namespace teste;

class PonteiroDJM900Test : public MixerDeTeste {};

TEST_F(PonteiroDJM900Test, LitFilterButtonSwitchesColorFxOff) {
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

TEST_F(PonteiroDJM900Test, ASmallButtonTakesPressesWithinA24PixelTargetAtAnyScale) {
    // AUTO/TAP's lamp button: radius 3.6 mm at (280, 165). Beside it, on bare
    // panel, a press reaches it when that is within 12 screen pixels.
    struct Caso {
        double pxPorMm, dy;
        bool alcanca;
    };
    for (const Caso c : {Caso{1.2, 8, true}, Caso{1.2, 11, false}, Caso{3, 3.9, true}, Caso{3, 4.5, false}}) {
        auto m = criar(99);
        const std::string antes = txt(m->valor("autotap"));
        Ponteiro p{280, 165 - c.dy, c.pxPorMm};
        m->pointerDown(p);
        m->pointerUp(p);
        EXPECT_EQ(txt(m->valor("autotap")) != antes, c.alcanca) << c.pxPorMm << " px/mm, " << c.dy << " mm above";
    }
}

TEST_F(PonteiroDJM900Test, SplitSwitchRule) {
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

TEST_F(PonteiroDJM900Test, ClosedControlIsIgnoredAndUntold) {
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

TEST_F(PonteiroDJM900Test, KnobDragShiftAndDoublePress) {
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

TEST_F(PonteiroDJM900Test, SelectorStepsAndPressWithoutStep) {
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

TEST_F(PonteiroDJM900Test, FaderAndCrossfaderAreAbsolute) {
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

TEST_F(PonteiroDJM900Test, LockedMixerIgnoresEverything) {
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

TEST_F(PonteiroDJM900Test, TwoFadersAtOnce) {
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
    // Only the held faders are drawn brighter.
    EXPECT_DOUBLE_EQ(m->aparenciaDe(entrada("fader", {}, 1)).brilho, 1.18);
    EXPECT_DOUBLE_EQ(m->aparenciaDe(entrada("fader", {}, 3)).brilho, 1);
    m->pointerUp(a);
    m->pointerUp(b);
    EXPECT_DOUBLE_EQ(num(m->valor("fader", 1)), 0.5);
    EXPECT_DOUBLE_EQ(num(m->valor("fader", 2)), 1);
    EXPECT_FALSE(m->segurado(entrada("fader", {}, 1)));
}

}  // namespace
}  // namespace zunda::devices
