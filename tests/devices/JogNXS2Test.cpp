// The jog through the player's pointer events: edge or top touch, the hand's
// rate and gains, and the idle timers.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "DeckFalso.h"
#include "devices/NXS2.h"
#include "platform/Clock.h"

namespace zunda::devices {
namespace {

using teste::DeckFalso;
using Chamadas = std::vector<std::string>;
constexpr double kPi = std::numbers::pi;

class JogTest : public ::testing::Test {
protected:
    DeckFalso deck;
    platform::ManualClock relogio{0};
    std::vector<std::string> toques;
    std::unique_ptr<NXS2> p;

    void SetUp() override {
        OpcoesNXS2 o;
        o.fase = 99;
        o.aoTocar = [this](const std::string& l) { toques.push_back(l); };
        p = std::make_unique<NXS2>(deck, relogio, std::move(o));
    }

    // A point on the wheel at `raio` units from its centre, `voltas` of a turn clockwise from three o'clock.
    static Ponteiro naRoda(double raio, double voltas) {
        const double a = voltas * 2 * kPi;
        return {483 + raio * std::cos(a), 815 + raio * std::sin(a)};
    }

    // Presses at `raio`, turns a quarter in `ms`, and returns what reached the deck.
    Chamadas quartoDeVolta(double raio, double ms) {
        p->pointerDown(naRoda(raio, 0));
        relogio.advance(ms);
        p->pointerMove(naRoda(raio, 0.25));
        return deck.tomar();
    }

    void ajusteDoJog(double valor) {
        // 120 px is the knob's whole travel.
        const double y = 548 - (valor - p->valorKnob("jogadjust")) * 120;
        p->pointerDown({762, 548});
        p->pointerMove({762, y});
        p->pointerUp({762, y});
        ASSERT_DOUBLE_EQ(p->valorKnob("jogadjust"), valor);
    }
};

TEST_F(JogTest, TopTouchScratchesAndHolds) {
    EXPECT_EQ(quartoDeVolta(200, 100), (Chamadas{"jogTouch 1 0.00", "jogMove 4.50"}));
    EXPECT_EQ(toques, (std::vector<std::string>{"topo"}));
    p->desenhar();
    EXPECT_EQ(p->jog().toque, ToqueJog::topo);
    // A hand at rest holds the platter after 40 ms without movement.
    relogio.advance(39);
    EXPECT_TRUE(deck.tomar().empty());
    relogio.advance(1);
    EXPECT_EQ(deck.tomar(), (Chamadas{"jogMove 0.00"}));
    p->pointerUp(naRoda(200, 0.25));
    EXPECT_EQ(deck.tomar(), (Chamadas{"jogTouch 0 0.00"}));
    relogio.advance(500);
    EXPECT_TRUE(deck.tomar().empty());
}

TEST_F(JogTest, FastTopTurnIsClampedTo14) {
    // A quarter turn in 12.5 ms is one turn per 50 ms: a rate of 36.
    EXPECT_EQ(quartoDeVolta(100, 12.5), (Chamadas{"jogTouch 1 0.00", "jogMove 14.00"}));
    // A quarter turn across the ±π seam of the angle still reads as a quarter.
    p->pointerUp(naRoda(100, 0.25));
    deck.tomar();
    p->pointerDown(naRoda(100, 0.40));
    relogio.advance(100);
    p->pointerMove(naRoda(100, 0.65));
    relogio.advance(100);
    p->pointerMove(naRoda(100, 0.40));
    // The hand rested 100 ms between the moves: the platter was held.
    EXPECT_EQ(deck.tomar(), (Chamadas{"jogTouch 1 0.00", "jogMove 4.50", "jogMove 0.00", "jogMove -4.50"}));
}

TEST_F(JogTest, EdgeTouchBendsWithTheJogAdjustGain) {
    ajusteDoJog(0);
    EXPECT_EQ(quartoDeVolta(300, 100), (Chamadas{"bend 0.50"}));  // 0.81 clamped
    EXPECT_EQ(toques, (std::vector<std::string>{"borda"}));
    p->pointerUp(naRoda(300, 0.25));
    EXPECT_EQ(deck.tomar(), (Chamadas{"bend 0.00"}));

    ajusteDoJog(1);
    EXPECT_EQ(quartoDeVolta(300, 100), (Chamadas{"bend 0.27"}));
    // The edge stops bending 120 ms after the last movement.
    relogio.advance(119);
    EXPECT_TRUE(deck.tomar().empty());
    relogio.advance(1);
    EXPECT_EQ(deck.tomar(), (Chamadas{"bend 0.00"}));
    p->pointerUp(naRoda(300, 0.25));
    EXPECT_EQ(deck.tomar(), (Chamadas{"bend 0.00"}));
}

TEST_F(JogTest, EachMoveRestartsTheIdleTimer) {
    quartoDeVolta(300, 100);
    relogio.advance(100);
    p->pointerMove(naRoda(300, 0.5));
    deck.tomar();
    relogio.advance(100);  // 200 ms after the first move, 100 after the second
    EXPECT_TRUE(deck.tomar().empty());
    relogio.advance(20);
    EXPECT_EQ(deck.tomar(), (Chamadas{"bend 0.00"}));
}

TEST_F(JogTest, CdjModeBendsFromTheWholeWheel) {
    p->pointerDown({926, 528});
    p->pointerUp({926, 528});  // JOG MODE to CDJ
    deck.tomar();
    EXPECT_EQ(quartoDeVolta(100, 100), (Chamadas{"bend 0.50"}));  // 4.5 × 0.12 clamped
    EXPECT_EQ(toques, (std::vector<std::string>{"borda"}));
}

TEST_F(JogTest, PressesBeyondTheWheelAndTimeStepsBelow4MsAreHandled) {
    // The corner of the jog's square lies beyond radius 327.
    p->pointerDown({160, 492});
    relogio.advance(100);
    p->pointerMove({170, 500});
    p->pointerUp({170, 500});
    EXPECT_TRUE(deck.tomar().empty());
    EXPECT_TRUE(toques.empty());
    // Two events 1 ms apart count as 4 ms.
    EXPECT_EQ(quartoDeVolta(200, 1), (Chamadas{"jogTouch 1 0.00", "jogMove 14.00"}));
    relogio.advance(1);
    p->pointerMove(naRoda(200, 0.25 + 0.001));
    EXPECT_EQ(deck.tomar(), (Chamadas{"jogMove 0.45"}));
}

TEST_F(JogTest, PlatterRingAndCueMarker) {
    deck.track_ = FaixaDoPlayer{200, 44100, {}};
    deck.livePos_ = 44100 * 1.8 * 2.26;  // two turns and a bit over a quarter
    deck.cuePoint_ = 44100 * 0.9;        // half a turn
    deck.playing_ = true;
    p->desenhar();
    const EstadoDoJog& j = p->jog();
    EXPECT_NEAR(j.voltaFracao, 0.26, 1e-9);
    EXPECT_NEAR(j.anguloPrato, 2.26 * 2 * kPi, 1e-9);
    ASSERT_TRUE(j.anguloCue.has_value());
    EXPECT_NEAR(*j.anguloCue, 0.5, 1e-9);
    EXPECT_EQ(j.textoEstado, "▶");
    EXPECT_EQ(j.textoTempo, "0:04");
    EXPECT_TRUE(segmentoDoAnel(15, j.voltaFracao).aceso);
    EXPECT_NEAR(segmentoDoAnel(14, j.voltaFracao).opacidade, 0.22, 1e-9);
    EXPECT_NEAR(segmentoDoAnel(8, j.voltaFracao).opacidade, 0.04, 1e-9);
    EXPECT_NEAR(segmentoDoAnel(7, j.voltaFracao).opacidade, 0.07, 1e-9);
    EXPECT_NEAR(segmentoDoAnel(16, j.voltaFracao).opacidade, 0.07, 1e-9);

    deck.track_.reset();
    deck.playing_ = false;
    p->desenhar();
    EXPECT_EQ(p->jog().anguloPrato, 0);
    EXPECT_FALSE(p->jog().anguloCue.has_value());
    EXPECT_EQ(p->jog().textoEstado, "CUE");
}

TEST_F(JogTest, ClosedJogIsDead) {
    DeckFalso outro;
    platform::ManualClock r;
    NXS2 fase4(outro, r, OpcoesNXS2{.fase = 4});
    fase4.pointerDown(naRoda(200, 0));
    r.advance(100);
    fase4.pointerMove(naRoda(200, 0.25));
    fase4.pointerUp(naRoda(200, 0.25));
    EXPECT_TRUE(outro.tomar().empty());
    EXPECT_DOUBLE_EQ(fase4.aparenciaDe("jog", Elemento::jogPlayer).brilho, 0.45);
}

}  // namespace
}  // namespace zunda::devices
