// The player panel driven by pointer events in grid units, checked by what
// reaches a recording deck.

#include "devices/NXS2.h"

#include <gtest/gtest.h>

#include "DeckFalso.h"
#include "platform/Clock.h"

namespace zunda::devices {
namespace {

using teste::DeckFalso;
using Chamadas = std::vector<std::string>;

class NXS2Test : public ::testing::Test {
protected:
    DeckFalso deck;
    platform::ManualClock relogio{1000};
    std::vector<std::string> avisos;
    std::vector<double> temposAvisados;

    std::unique_ptr<NXS2> criar(int fase, bool travado = false, DeckDoPlayer* outro = nullptr) {
        OpcoesNXS2 o;
        o.fase = fase;
        o.travado = travado;
        o.outro = outro;
        o.aoMexer = [this](const std::string& c, std::optional<double> v) {
            avisos.push_back(c + (v ? " " + DeckFalso::num(*v, 0) : ""));
        };
        o.aoMudarTempo = [this](double pct) { temposAvisados.push_back(pct); };
        return std::make_unique<NXS2>(deck, relogio, std::move(o));
    }

    static Ponteiro em(double x, double y, bool shift = false, double px = 1) { return {x, y, px, shift}; }

    static void clicar(NXS2& p, double x, double y, bool shift = false, double px = 1) {
        p.pointerDown(em(x, y, shift, px));
        p.pointerUp(em(x, y, shift, px));
    }
};

TEST_F(NXS2Test, NothingReachesTheDeckAtConstruction) {
    auto p = criar(99);
    EXPECT_TRUE(deck.tomar().empty());
    EXPECT_EQ(p->tela().tempoPct, "+0.00");
    EXPECT_EQ(p->tela().range, "±10");
    EXPECT_DOUBLE_EQ(p->capaY(), 997);
}

TEST_F(NXS2Test, ASmallControlTakesPressesWithinA24PixelTargetAtAnyScale) {
    auto p = criar(99);
    // MASTER TEMPO: a dome of radius 12 at (900, 773). At 0.4 px per unit it
    // is under 10 px on screen; 12 px from its centre is 30 units.
    struct Caso {
        double px, dx, dy;
        bool alcanca;
    };
    for (const Caso c : {Caso{0.4, 0, 28, true}, Caso{0.4, 28, 0, true}, Caso{0.4, 0, 34, false},
                         Caso{1.0, 0, 11.5, true}, Caso{1.0, 0, 13, false}, Caso{2.0, 0, 11, true}}) {
        deck.tomar();
        clicar(*p, 900 + c.dx, 773 + c.dy, false, c.px);
        const Chamadas chamadas = deck.tomar();
        const bool alcancou = !chamadas.empty() && chamadas.front().rfind("setKeylock", 0) == 0;
        EXPECT_EQ(alcancou, c.alcanca) << c.px << " px/unidade, " << c.dx << "," << c.dy;
    }
}

TEST_F(NXS2Test, TheTooltipNamesTheControlAndItsValue) {
    auto p = criar(99);
    struct Caso {
        double x, y;
        const char* dica;
    };
    clicar(*p, 900, 773);  // MASTER TEMPO on
    for (const Caso& c : {Caso{900, 773, "MASTER TEMPO: ligado"}, Caso{870, 628, "BEAT SYNC: não sincronizado"},
                          Caso{900, 997, "TEMPO +0.00 % (faixa ±10)"}, Caso{5, 5, ""}}) {
        EXPECT_EQ(p->dicaEm(em(c.x, c.y)), c.dica) << c.x << "," << c.y;
    }
}

TEST_F(NXS2Test, TempoSliderTopCentreAndWide) {
    auto p = criar(99);
    p->pointerDown(em(900, 850));  // the top of the travel is −max
    p->pointerMove(em(900, 700));  // past the top, still −max
    p->pointerMove(em(900, 997));  // the centre line
    p->pointerUp(em(900, 997));
    EXPECT_EQ(deck.tomar(), (Chamadas{"setTempo -10.00", "setTempo -10.00", "setTempo 0.00"}));

    p->trocarRange();  // ±16
    p->trocarRange();  // WIDE
    deck.tomar();
    temposAvisados.clear();
    p->pointerDown(em(900, 850 + 0.3 * 294));
    p->pointerUp(em(900, 850 + 0.3 * 294));
    EXPECT_EQ(deck.tomar(), (Chamadas{"setTempo -40.00"}));
    EXPECT_EQ(temposAvisados, (std::vector<double>{-40}));
    EXPECT_EQ(p->tela().tempoPct, "\u221240.00");
    EXPECT_EQ(p->tela().range, "WIDE");
    EXPECT_NEAR(p->capaY(), 850 + 0.3 * 294, 1e-9);
}

TEST_F(NXS2Test, SliderSnapsToTheRangeStep) {
    auto p = criar(99);
    p->trocarRange();
    p->trocarRange();
    p->trocarRange();  // ±6, step 0.02
    deck.tomar();
    // t = 0.6 gives +1.2; a hair off lands on the same step.
    p->pointerDown(em(900, 850 + 0.6013 * 294));
    EXPECT_EQ(deck.tomar(), (Chamadas{"setTempo 1.22"}));
}

struct CasoRange {
    int trocasAntes;  // presses from ±10 to reach the starting range
    double tempo;
    const char* rangeDepois;
    const char* tempoDepois;
};

class TrocarRangeTest : public NXS2Test, public ::testing::WithParamInterface<CasoRange> {};

TEST_P(TrocarRangeTest, SnapsAndClampsToTheNextRange) {
    const CasoRange c = GetParam();
    auto p = criar(99);
    for (int i = 0; i < c.trocasAntes; ++i)
        p->trocarRange();
    p->setTempo(c.tempo);
    deck.tomar();
    p->trocarRange();
    EXPECT_EQ(p->tela().range, c.rangeDepois);
    EXPECT_EQ(deck.tomar(), (Chamadas{std::string("setTempo ") + c.tempoDepois}));
}

INSTANTIATE_TEST_SUITE_P(Casos, TrocarRangeTest,
                         ::testing::Values(CasoRange{1, 13.45, "WIDE", "13.50"}, CasoRange{2, -37.5, "±6", "-6.00"},
                                           CasoRange{3, 3.02, "±10", "3.00"}, CasoRange{0, 7.5, "±16", "7.50"}));

TEST_F(NXS2Test, TempoResetHoldsTheDeckAtZeroWhileTheCapFollows) {
    auto p = criar(99);
    clicar(*p, 803, 1000);  // TEMPO RESET on
    EXPECT_EQ(deck.tomar(), (Chamadas{"setTempo 0.00"}));
    EXPECT_TRUE(p->lampadas().temporeset == false);  // lamps change at the next frame
    p->desenhar();
    EXPECT_TRUE(p->lampadas().temporeset);

    p->pointerDown(em(900, 850));
    p->pointerUp(em(900, 850));
    EXPECT_EQ(deck.tomar(), (Chamadas{"setTempo 0.00"}));
    EXPECT_EQ(p->tela().tempoPct, "+0.00");
    EXPECT_DOUBLE_EQ(p->capaY(), 850);
    EXPECT_DOUBLE_EQ(p->tempoPct, -10);

    clicar(*p, 803, 1000);  // off: the slider's value is applied
    EXPECT_EQ(deck.tomar(), (Chamadas{"setTempo -10.00"}));
    EXPECT_EQ(p->tela().tempoPct, "\u221210.00");
    EXPECT_EQ(temposAvisados, (std::vector<double>{0, 0, -10}));
}

TEST_F(NXS2Test, PassoTempoMovesOneStepAndStopsAtTheRange) {
    auto p = criar(99);
    p->setTempo(9.98);
    deck.tomar();
    p->passoTempo(+1);
    p->passoTempo(+1);
    p->passoTempo(-1);
    EXPECT_EQ(deck.tomar(), (Chamadas{"setTempo 10.00", "setTempo 10.00", "setTempo 9.95"}));
}

TEST_F(NXS2Test, PlayAndCueActAtPointerDown) {
    auto p = criar(99);
    p->pointerDown(em(68, 1175));
    EXPECT_EQ(deck.tomar(), (Chamadas{"togglePlay"}));
    p->pointerUp(em(68, 1175));
    EXPECT_TRUE(deck.tomar().empty());

    // CUE held in preview, then the pointer leaves the button.
    p->pointerDown(em(68, 1037));
    deck.cueHeld_ = true;
    p->pointerMove(em(68, 1060));   // still on the button
    p->pointerMove(em(200, 1037));  // off it
    EXPECT_EQ(deck.tomar(), (Chamadas{"cueDown", "cueUp"}));

    // Released on the button.
    deck.cueHeld_ = false;
    p->pointerDown(em(68, 1037));
    p->pointerUp(em(70, 1040));
    EXPECT_EQ(deck.tomar(), (Chamadas{"cueDown", "cueUp"}));
}

TEST_F(NXS2Test, CueHeldWhilePlayIsPressedWithAnotherFinger) {
    auto p = criar(99);
    Ponteiro cue = em(68, 1037), play = em(68, 1175);
    play.id = 1;
    p->pointerDown(cue);
    deck.cueHeld_ = true;
    p->pointerDown(play);
    EXPECT_TRUE(p->segurado("cue") && p->segurado("play"));
    p->pointerUp(play);
    p->pointerUp(cue);
    EXPECT_EQ(deck.tomar(), (Chamadas{"cueDown", "togglePlay", "cueUp"}));
    EXPECT_FALSE(p->segurado("cue"));
}

TEST_F(NXS2Test, SilkscreenFollowsItsOwner) {
    auto p = criar(5);
    EXPECT_DOUBLE_EQ(p->aparenciaDaSerigrafia("HOT  CUE", {70, 305}).opacidade, 0.12);
    EXPECT_DOUBLE_EQ(p->aparenciaDaSerigrafia("PLAY/PAUSE", {70, 1112}).opacidade, 1);
    EXPECT_DOUBLE_EQ(p->aparenciaDaSerigrafia("MP3/AAC/WAV", {784, 368}).opacidade, 1);  // no owner
}

TEST_F(NXS2Test, HotCueWithAndWithoutShift) {
    auto p = criar(11);
    deck.hotCues_[2] = 44100;
    p->desenhar();
    EXPECT_TRUE(p->lampadas().hotcue[2]);

    clicar(*p, 70, 408);        // pad B
    clicar(*p, 70, 482, true);  // Shift on pad C deletes it
    EXPECT_EQ(deck.tomar(), (Chamadas{"hotCue 1", "hotCue 2 shift"}));
    EXPECT_EQ(avisos, (std::vector<std::string>{"hotcue 1", "hotcue 2"}));
    p->desenhar();
    EXPECT_FALSE(p->lampadas().hotcue[2]);

    // Pressed on one pad and released on another is no click.
    p->pointerDown(em(70, 334));
    p->pointerUp(em(70, 408));
    EXPECT_TRUE(deck.tomar().empty());
}

TEST_F(NXS2Test, ButtonsOfPhase11) {
    auto outro = DeckFalso{};
    auto p = criar(11, false, &outro);
    clicar(*p, 180, 468);        // LOOP IN
    clicar(*p, 256, 468);        // LOOP OUT
    clicar(*p, 350, 468);        // RELOOP with no loop: reloop
    clicar(*p, 350, 468);        // with a loop: exit
    clicar(*p, 178, 543);        // 4 BEAT
    clicar(*p, 178, 543, true);  // 8 with Shift
    clicar(*p, 628, 468);        // 1/2X
    clicar(*p, 686, 468);        // 2X
    clicar(*p, 188, 357);        // QUANTIZE (starts on)
    clicar(*p, 178, 603);        // SLIP
    clicar(*p, 930, 628);        // MASTER
    EXPECT_EQ(deck.tomar(),
              (Chamadas{"loopInOuAjuste", "loopOutOuAjuste", "reloop", "exitLoop", "beatLoop 4", "beatLoop 8",
                        "loopScale 0.5", "loopScale 2.0", "quantize 0", "setSlip 1", "isMaster 1"}));
    EXPECT_EQ(avisos, (std::vector<std::string>{"loopin", "loopout", "reloop 1", "reloop 0", "beatloop 4", "beatloop 8",
                                                "metade", "dobro", "quantize 0", "slip 1", "master 1"}));

    // BEAT SYNC shows the deck's new tempo without applying it again.
    deck.tempoDoSync_ = 3.2258;
    avisos.clear();
    clicar(*p, 870, 628);
    EXPECT_EQ(deck.tomar(), (Chamadas{"syncTo"}));
    EXPECT_EQ(p->tela().tempoPct, "+3.23");
    EXPECT_NEAR(p->capaY(), 850 + ((3.2258 / 10 + 1) / 2) * 294, 1e-9);
    EXPECT_EQ(avisos, (std::vector<std::string>{"beatsync"}));
}

TEST_F(NXS2Test, SyncAndMasterPlatesLightAsTheDeckAndARefusedSyncBlinksItsPlate) {
    DeckFalso outro;
    auto p = criar(99, false, &outro);
    const auto& linhas = nxs2::CONTROLES();
    const auto placa = [&](std::string_view id) {
        for (const auto& l : linhas)
            if (l.id == id) return &l;
        return &linhas.front();
    };
    // Refused (no grid): off, on, off... for a short while, then dark again.
    deck.recusarSync_ = true;
    clicar(*p, 870, 628);
    std::vector<bool> acesa;
    double agora = 0;
    for (double ms : {0.0, 50.0, 150.0, 250.0, 350.0, 1000.0}) {
        relogio.advance(ms - agora);
        agora = ms;
        p->desenhar();
        acesa.push_back(p->lampadaAcesa(*placa("beatsync")));
    }
    EXPECT_EQ(acesa, (std::vector<bool>{true, true, false, true, false, false}));
    EXPECT_EQ(p->tela().tempoPct, "+0.00") << "a refused sync leaves the tempo";
    // Accepted: lit while synced. MASTER lit while it is the master.
    deck.recusarSync_ = false;
    clicar(*p, 870, 628);
    clicar(*p, 930, 628);
    p->desenhar();
    EXPECT_TRUE(p->lampadaAcesa(*placa("beatsync")));
    EXPECT_TRUE(p->lampadaAcesa(*placa("master")));
}

TEST_F(NXS2Test, BeatSyncWithoutAnotherDeckOnlyNotifies) {
    auto p = criar(11);
    clicar(*p, 870, 628);
    EXPECT_TRUE(deck.tomar().empty());
    EXPECT_EQ(avisos, (std::vector<std::string>{"beatsync"}));
}

TEST_F(NXS2Test, ModesAndVinylKnobs) {
    auto p = criar(99);
    clicar(*p, 900, 773);  // MASTER TEMPO
    clicar(*p, 900, 773);
    clicar(*p, 926, 528);  // JOG MODE to CDJ
    EXPECT_EQ(deck.tomar(), (Chamadas{"setKeylock 1", "setKeylock 0", "setVinyl 0"}));
    EXPECT_EQ(p->modoJog(), ModoJog::cdj);
    EXPECT_EQ(p->jog().textoModo, "VINYL");  // the jog shows it from the next frame
    p->desenhar();
    EXPECT_EQ(p->jog().textoModo, "CDJ");

    // TOUCH/BRAKE from 0: 60 screen pixels up is half the travel (2 px per unit here).
    p->pointerDown(em(901, 361, false, 2));
    p->pointerMove(em(901, 346, false, 2));  // 30 px
    p->pointerMove(em(901, 331, false, 2));  // 60 px
    p->pointerUp(em(901, 331, false, 2));
    // RELEASE/START dragged far beyond the top stops at 1.
    p->pointerDown(em(901, 443));
    p->pointerMove(em(901, 200));
    p->pointerUp(em(901, 200));
    EXPECT_EQ(deck.tomar(), (Chamadas{"cfg brakeT 0.375", "cfg brakeT 0.750", "cfg startT 1.500"}));
    EXPECT_DOUBLE_EQ(p->valorKnob("vinyltouch"), 0.5);
    EXPECT_DOUBLE_EQ(NXS2::anguloKnob(p->valorKnob("vinylrelease")), 135);
}

TEST_F(NXS2Test, TimeModeTakesClicksWithin22PixelsOnEmptyCase) {
    auto p = criar(11);
    // 20 units left of TIME MODE's centre, at one pixel per unit: empty case.
    clicar(*p, 168, 302);
    EXPECT_TRUE(p->tempoRestante());
    // 30 pixels away: nothing.
    clicar(*p, 158, 302);
    EXPECT_TRUE(p->tempoRestante());
    // At half a pixel per unit the QUANTIZE button's top edge is 21.5 pixels
    // away; a click there is QUANTIZE's alone.
    clicar(*p, 188, 345.5, false, 0.5);
    EXPECT_TRUE(p->tempoRestante());
    EXPECT_EQ(deck.tomar(), (Chamadas{"quantize 0"}));
    // The same reach on empty case at that scale: 40 units is 20 pixels.
    clicar(*p, 148, 302, false, 0.5);
    EXPECT_FALSE(p->tempoRestante());
}

TEST_F(NXS2Test, PhaseFiveHasHotCuesDeadAndJogControlsPulsing) {
    auto p = criar(5);
    clicar(*p, 70, 334);  // HOT CUE A: closed
    EXPECT_TRUE(deck.tomar().empty());
    const Aparencia pad = p->aparenciaDe("hotcue");
    EXPECT_FALSE(pad.vivo);
    EXPECT_FALSE(pad.rotuloVisivel);
    EXPECT_DOUBLE_EQ(pad.brilho, 0.42);

    p->pointerDown(em(68, 1175));  // PLAY is open
    EXPECT_EQ(deck.tomar(), (Chamadas{"togglePlay"}));
    p->pointerUp(em(68, 1175));

    // Mid-pulse a new control is brighter and glows; after three pulses it is plain.
    relogio.advance(1200);
    EXPECT_NEAR(p->aparenciaDe("jogmode").brilho, 1.6, 1e-9);
    EXPECT_NEAR(p->aparenciaDe("jog", Elemento::jogPlayer).brilhoGlow, 10, 1e-9);
    EXPECT_DOUBLE_EQ(p->aparenciaDe("play").brilho, 1);  // phase 4: open, not new
    relogio.advance(6000);
    EXPECT_DOUBLE_EQ(p->aparenciaDe("jogmode").brilho, 1);
}

TEST_F(NXS2Test, PhaseTenKeepsTheLaterLampsDark) {
    auto p = criar(10);
    deck.hotCues_[0] = 10;
    deck.quantize_ = deck.slip_ = deck.synced_ = deck.isMaster_ = deck.loopActive_ = true;
    deck.keylock_ = true;
    deck.track_ = FaixaDoPlayer{100, 44100, {}};
    p->desenhar();
    const LampadasNXS2& l = p->lampadas();
    EXPECT_FALSE(l.hotcue[0] || l.quantize || l.slip || l.beatsync || l.master || l.loopin || l.loopout || l.reloop);
    EXPECT_TRUE(l.mastertempo);
    EXPECT_TRUE(l.usb);
    clicar(*p, 188, 357);  // QUANTIZE is phase 11
    clicar(*p, 350, 468);  // RELOOP too
    EXPECT_TRUE(deck.tomar().empty());

    auto todos = criar(11);
    todos->desenhar();
    EXPECT_TRUE(todos->lampadas().hotcue[0] && todos->lampadas().reloop && todos->lampadas().master);
}

TEST_F(NXS2Test, PhaseNinetyNineOpensEverythingAndNothingPulses) {
    auto p = criar(99);
    relogio.advance(1200);
    for (const nxs2::Controle& c : nxs2::CONTROLES()) {
        const Aparencia a = p->aparenciaDe(c.id);
        EXPECT_TRUE(a.vivo) << c.id;
        EXPECT_DOUBLE_EQ(a.brilho, 1) << c.id;
    }
    clicar(*p, 900, 163);  // DISC EJECT: open, no action
    clicar(*p, 70, 334);   // HOT CUE A
    EXPECT_EQ(deck.tomar(), (Chamadas{"hotCue 0"}));
}

TEST_F(NXS2Test, LockedPlayerIgnoresEverythingButShowsItsState) {
    auto p = criar(99, true);
    clicar(*p, 68, 1175);
    clicar(*p, 68, 1037);
    clicar(*p, 803, 1000);
    clicar(*p, 70, 334);
    clicar(*p, 168, 302);
    p->pointerDown(em(900, 850));
    p->pointerMove(em(900, 900));
    p->pointerUp(em(900, 900));
    p->pointerDown(em(483, 815));
    p->pointerMove(em(600, 815));
    p->pointerUp(em(600, 815));
    relogio.advance(500);
    EXPECT_TRUE(deck.tomar().empty());
    EXPECT_FALSE(p->tempoRestante());
    deck.playing_ = true;
    p->desenhar();
    EXPECT_TRUE(p->lampadas().play);
}

TEST_F(NXS2Test, CueLampSteadyAtTheCuePointElseBlinking) {
    auto p = criar(99);
    deck.livePos_ = 40;    // within 50 frames of the cue point 0
    relogio.advance(250);  // 1250 ms: an odd interval, blink off
    p->desenhar();
    EXPECT_TRUE(p->lampadas().cue);
    deck.livePos_ = 51;
    p->desenhar();
    EXPECT_FALSE(p->lampadas().cue);
    relogio.advance(250);  // 1500 ms: even interval, blink on
    p->desenhar();
    EXPECT_TRUE(p->lampadas().cue);
    deck.playing_ = true;
    p->desenhar();
    EXPECT_FALSE(p->lampadas().cue);
    EXPECT_TRUE(p->lampadas().play);
}

TEST_F(NXS2Test, LampsTakeATenthOfASecondToLightAndToGoDark) {
    auto p = criar(99);
    const nxs2::Controle* play = nullptr;
    for (const auto& c : nxs2::CONTROLES())
        if (c.id == "play") play = &c;
    ASSERT_TRUE(play);
    p->desenhar();
    EXPECT_DOUBLE_EQ(p->nivelDaLampada(*play), 0);
    deck.playing_ = true;
    relogio.advance(50);
    p->desenhar();
    EXPECT_NEAR(p->nivelDaLampada(*play), 0.5, 1e-9);
    relogio.advance(16);
    p->desenhar();
    EXPECT_NEAR(p->nivelDaLampada(*play), 0.66, 1e-9);
    relogio.advance(100);
    p->desenhar();
    EXPECT_DOUBLE_EQ(p->nivelDaLampada(*play), 1);
    deck.playing_ = false;
    relogio.advance(25);
    p->desenhar();
    EXPECT_NEAR(p->nivelDaLampada(*play), 0.75, 1e-9);
    // Halfway, the ring's look lies halfway between dark and lit.
    EXPECT_NEAR(lookDoAnelEm(0.5).opacidade, 0.65, 1e-9);
    EXPECT_NEAR(lookDoAnelEm(0.5).glow, 4, 1e-9);
    EXPECT_NEAR(lookDoLedEm(0.5).opacidade, 0.625, 1e-9);
}

}  // namespace
}  // namespace zunda::devices
