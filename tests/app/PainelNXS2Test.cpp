// The player widget driven like a DJ would: mouse presses, drags and touches
// at pixels computed from the model's tables, through the widget's own scaling.

#include "app/cabine/PainelNXS2.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointingDevice>
#include <QTest>
#include <cmath>
#include <numbers>

#include "CabineDeTeste.h"
#include "Sinais.h"
#include "app/cabine/DesenhoNXS2.h"
#include "devices/AspectoNXS2.h"
#include "devices/DeckFalso.h"
#include "devices/TabelasNXS2.h"
#include "platform/Clock.h"

namespace zunda::app {
namespace {

namespace nx = devices::nxs2;
using devices::Ponto;
using testing::CabineDeTeste;
using Chamadas = std::vector<std::string>;

const nx::Controle& linha(std::string_view id, int n = 0) {
    for (const auto& l : nx::CONTROLES())
        if (l.id == id && n-- == 0) return l;
    throw std::logic_error("no such row");
}

// A panel shown at half the grid's size, so that every test goes through the scaling.
void mostrar(PainelNXS2& p, int largura = 486) {
    p.resize(largura, p.heightForWidth(largura));
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
}

QPoint px(const PainelNXS2& p, Ponto u) {
    return p.pixelDe(u).toPoint();
}

// The booth's player of deck A with a 10-second tone loaded.
class PainelNaCabine : public ::testing::Test {
protected:
    CabineDeTeste t;
    PainelNXS2 painel{t.cabine.cdj1};

    void SetUp() override {
        CabineDeTeste::carregar(t.cabine.A, testing::seno(440, 10, 44100, 0.3));
        t.tocar(0.05);
        mostrar(painel);
    }
};

TEST_F(PainelNaCabine, PressingPlayStartsTheDeckAtPointerDown) {
    const QPoint play = px(painel, linha("play").centro());
    QTest::mousePress(&painel, Qt::LeftButton, {}, play);
    EXPECT_TRUE(t.cabine.A.playing()) << "at pointer-down, before the release";
    QTest::mouseRelease(&painel, Qt::LeftButton, {}, play);
    t.tocar(0.3);
    EXPECT_TRUE(t.cabine.A.playing());
    EXPECT_GT(t.cabine.A.livePos(), 0.2 * 44100);
    // A finger does what the mouse does: PLAY again pauses.
    QPointingDevice* tela = QTest::createTouchDevice();
    QTest::touchEvent(&painel, tela).press(0, play);
    EXPECT_FALSE(t.cabine.A.playing());
    QTest::touchEvent(&painel, tela).release(0, play);
}

TEST_F(PainelNaCabine, CueHeldPreviewsAndReleasingReturns) {
    const QPoint cue = px(painel, linha("cue").centro());
    QTest::mousePress(&painel, Qt::LeftButton, {}, cue);
    EXPECT_TRUE(t.cabine.A.cueHeld());
    EXPECT_TRUE(t.cabine.A.playing());
    t.tocar(0.4);
    EXPECT_GT(t.cabine.A.livePos(), 0.3 * 44100) << "the preview plays while held";
    painel.desenhar();
    EXPECT_TRUE(t.cabine.cdj1.segurado("cue"));
    QTest::mouseRelease(&painel, Qt::LeftButton, {}, cue);
    EXPECT_FALSE(t.cabine.A.cueHeld());
    EXPECT_FALSE(t.cabine.A.playing());
    EXPECT_DOUBLE_EQ(t.cabine.A.livePos(), t.cabine.A.cuePoint());
}

TEST_F(PainelNaCabine, DraggingTheTempoSliderToItsTopGivesMinusTenAtRangeTen) {
    ASSERT_EQ(t.cabine.cdj1.range().nome, "±10");
    const QPoint capa = px(painel, {nx::kFaderX, t.cabine.cdj1.capaY()});
    QTest::mousePress(&painel, Qt::LeftButton, {}, capa);
    // Past the top of the travel and off the slider: the drag stays with it.
    QTest::mouseMove(&painel, px(painel, {nx::kFaderX - 60, nx::kFaderTopo - 40}));
    EXPECT_DOUBLE_EQ(t.cabine.A.tempo(), -10.0);
    EXPECT_DOUBLE_EQ(t.cabine.cdj1.capaY(), nx::kFaderTopo);
    QTest::mouseRelease(&painel, Qt::LeftButton, {}, px(painel, {nx::kFaderX - 60, nx::kFaderTopo - 40}));
    EXPECT_EQ(t.cabine.cdj1.tela().tempoPct, "\u221210.00");
}

// The same widget over a recording deck, for what the engine does not show at once.
class PainelGravado : public ::testing::Test {
protected:
    devices::teste::DeckFalso deck;
    platform::ManualClock relogio{1000};
    std::unique_ptr<devices::NXS2> modelo;
    std::unique_ptr<PainelNXS2> painel;

    void criar(int fase, bool travado = false) {
        devices::OpcoesNXS2 o;
        o.fase = fase;
        o.travado = travado;
        modelo = std::make_unique<devices::NXS2>(deck, relogio, std::move(o));
        painel = std::make_unique<PainelNXS2>(*modelo);
        mostrar(*painel);
        deck.tomar();
    }
    // A point on the jog `raio` units from its centre, `graus` clockwise from twelve o'clock.
    static Ponto noJog(double raio, double graus) {
        const double a = graus * std::numbers::pi / 180;
        return {nx::JOG.cx + raio * std::sin(a), nx::JOG.cy - raio * std::cos(a)};
    }
    void clicar(Ponto u, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(painel.get(), Qt::LeftButton, mods, px(*painel, u));
    }
};

TEST_F(PainelGravado, TurningTheJogTopScratchesAndTheEdgeBends) {
    criar(99);
    // The top: held still, then turned clockwise: forward.
    QTest::mousePress(painel.get(), Qt::LeftButton, {}, px(*painel, noJog(150, 0)));
    EXPECT_EQ(deck.tomar(), Chamadas{"jogTouch 1 0.00"});
    relogio.advance(20);
    QTest::mouseMove(painel.get(), px(*painel, noJog(150, 30)));
    auto c = deck.tomar();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].rfind("jogMove ", 0), 0u);
    EXPECT_GT(std::stod(c[0].substr(8)), 0) << c[0];
    QTest::mouseRelease(painel.get(), Qt::LeftButton, {}, px(*painel, noJog(150, 30)));
    EXPECT_EQ(deck.tomar(), Chamadas{"jogTouch 0 0.00"});

    // The rubber edge bends, and letting go ends the bend.
    QTest::mousePress(painel.get(), Qt::LeftButton, {}, px(*painel, noJog(300, 90)));
    EXPECT_TRUE(deck.tomar().empty());
    relogio.advance(20);
    QTest::mouseMove(painel.get(), px(*painel, noJog(300, 80)));
    c = deck.tomar();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].rfind("bend -", 0), 0u) << c[0];
    QTest::mouseRelease(painel.get(), Qt::LeftButton, {}, px(*painel, noJog(300, 80)));
    EXPECT_EQ(deck.tomar(), Chamadas{"bend 0.00"});
}

TEST_F(PainelGravado, APressOutsideTheJogsRadiusDoesNothing) {
    criar(99);
    // A corner of the jog's square: inside its surface, beyond radius 327.
    const Ponto canto{nx::kJogSuperficie.x0 + 12, nx::kJogSuperficie.y1 - 12};
    ASSERT_GT(devices::distancia(canto, nx::JOG.centro()), nx::JOG.r);
    QTest::mousePress(painel.get(), Qt::LeftButton, {}, px(*painel, canto));
    QTest::mouseMove(painel.get(), px(*painel, noJog(150, 40)));
    QTest::mouseRelease(painel.get(), Qt::LeftButton, {}, px(*painel, noJog(150, 40)));
    EXPECT_TRUE(deck.tomar().empty());
    EXPECT_EQ(modelo->jog().toque, devices::ToqueJog::nenhum);
}

TEST_F(PainelGravado, ButtonsActOnClickAndShiftReachesThem) {
    criar(99);
    const Ponto pad = linha("hotcue", 0).centro();
    // Pressed, then released off the pad: no click.
    QTest::mousePress(painel.get(), Qt::LeftButton, {}, px(*painel, pad));
    EXPECT_TRUE(modelo->segurado("hotcue"));
    QTest::mouseRelease(painel.get(), Qt::LeftButton, {}, px(*painel, {pad.x, pad.y + 60}));
    EXPECT_TRUE(deck.tomar().empty());
    clicar(pad);
    EXPECT_EQ(deck.tomar(), Chamadas{"hotCue 0"});
    clicar(linha("hotcue", 2).centro(), Qt::ShiftModifier);
    EXPECT_EQ(deck.tomar(), Chamadas{"hotCue 2 shift"});
}

TEST_F(PainelGravado, AKnobDragCountsScreenPixelsWhereverThePointerGoes) {
    criar(99);
    const Ponto knob = linha("vinyltouch").centro();
    const QPoint inicio = px(*painel, knob);
    QTest::mousePress(painel.get(), Qt::LeftButton, {}, inicio);
    // 60 screen pixels up (far outside the knob at this size): half the travel.
    QTest::mouseMove(painel.get(), inicio - QPoint(0, 60));
    QTest::mouseRelease(painel.get(), Qt::LeftButton, {}, inicio - QPoint(0, 60));
    EXPECT_EQ(deck.tomar(), Chamadas{"cfg brakeT 0.750"});
    EXPECT_DOUBLE_EQ(modelo->valorKnob("vinyltouch"), 0.5);
}

TEST_F(PainelGravado, ALockedPlayerIgnoresEveryPress) {
    criar(99, true);
    deck.track_ = devices::FaixaDoPlayer{10, 44100, {}};
    for (std::string_view id : {"play", "cue", "quantize", "jogmode", "vinyltouch"}) {
        QTest::mousePress(painel.get(), Qt::LeftButton, {}, px(*painel, linha(id).centro()));
        QTest::mouseMove(painel.get(), px(*painel, linha(id).centro()) - QPoint(0, 30));
        QTest::mouseRelease(painel.get(), Qt::LeftButton, {}, px(*painel, linha(id).centro()));
    }
    QTest::mousePress(painel.get(), Qt::LeftButton, {}, px(*painel, {nx::kFaderX, nx::kFaderTopo}));
    QTest::mouseRelease(painel.get(), Qt::LeftButton, {}, px(*painel, {nx::kFaderX, nx::kFaderTopo}));
    QTest::mousePress(painel.get(), Qt::LeftButton, {}, px(*painel, noJog(150, 0)));
    QTest::mouseRelease(painel.get(), Qt::LeftButton, {}, px(*painel, noJog(150, 0)));
    QPointingDevice* tela = QTest::createTouchDevice();
    QTest::touchEvent(painel.get(), tela).press(3, px(*painel, linha("play").centro()));
    QTest::touchEvent(painel.get(), tela).release(3, px(*painel, linha("play").centro()));
    EXPECT_TRUE(deck.tomar().empty());
    // It still shows its state.
    deck.playing_ = true;
    painel->desenhar();
    EXPECT_TRUE(modelo->lampadas().play);
}

double luminanciaMedia(const QImage& img, const QRect& r) {
    double soma = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            soma += 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
            ++n;
        }
    return n ? soma / n : 0;
}

QRect caixaEmPixels(const PainelNXS2& p, const nx::Controle& l) {
    const double r = l.circulo.r;
    const devices::Caixa c =
        l.circular ? devices::Caixa{l.circulo.cx - r, l.circulo.cy - r, l.circulo.cx + r, l.circulo.cy + r} : l.caixa;
    return QRect(px(p, {c.x0, c.y0}), px(p, {c.x1, c.y1})).adjusted(1, 1, -1, -1);
}

TEST_F(PainelGravado, AClosedControlTakesNoInputAndDrawsDark) {
    // Phase 99 for the reference picture.
    criar(99);
    const QImage aberto = painel->grab().toImage();
    // At phase 5 the hot cues (phase 11) and TRACK SEARCH (phase 6) are closed.
    criar(5);
    clicar(linha("hotcue", 0).centro());
    clicar(linha("tracksearch", 0).centro());
    clicar(linha("quantize").centro());
    EXPECT_TRUE(deck.tomar().empty());
    EXPECT_FALSE(modelo->segurado("hotcue"));
    const QImage fechado = painel->grab().toImage();

    const QRect busca = caixaEmPixels(*painel, linha("tracksearch", 0));
    EXPECT_LT(luminanciaMedia(fechado, busca), 0.6 * luminanciaMedia(aberto, busca));
    // The pad's red outline turns grey: no colour left.
    const QPoint contorno = px(*painel, {linha("hotcue", 0).caixa.x0 + 1.5, linha("hotcue", 0).centro().y});
    const QColor antes = aberto.pixelColor(contorno);
    const QColor depois = fechado.pixelColor(contorno);
    EXPECT_GT(antes.red() - antes.green(), 25) << antes.name().toStdString();
    EXPECT_LE(std::abs(depois.red() - depois.green()), 4) << depois.name().toStdString();
    EXPECT_LE(std::abs(depois.green() - depois.blue()), 4) << depois.name().toStdString();
    // Its label is hidden: the pad's middle is as dark as its body.
    const QRect rotulo = caixaEmPixels(*painel, linha("hotcue", 0)).adjusted(8, 4, -8, -4);
    EXPECT_LT(luminanciaMedia(fechado, rotulo), luminanciaMedia(aberto, rotulo));
    // PLAY (phase 4) still works at phase 5.
    QTest::mousePress(painel.get(), Qt::LeftButton, {}, px(*painel, linha("play").centro()));
    EXPECT_EQ(deck.tomar(), Chamadas{"togglePlay"});
}

TEST_F(PainelGravado, ScaledUniformlyToItsWidth) {
    criar(99);
    EXPECT_EQ(painel->heightForWidth(972), 1252);
    painel->resize(600, 900);  // taller than needed: the panel sits at the top, as wide as the widget
    EXPECT_DOUBLE_EQ(painel->lugar().width(), 600);
    EXPECT_NEAR(painel->lugar().height(), 600 * 1252.0 / 972, 1e-9);
    EXPECT_DOUBLE_EQ(painel->lugar().top(), 0);
    // Pointer positions map back to the same grid units.
    const Ponto play = linha("play").centro();
    const QPointF onde = painel->pixelDe(play);
    const auto volta =
        devices::paraOPainel(onde.x(), onde.y(), retanguloNaTela(painel->lugar()), nx::kLargura, nx::kAltura);
    EXPECT_NEAR(volta.x, play.x, 1e-9);
    EXPECT_NEAR(volta.y, play.y, 1e-9);
}

TEST_F(PainelGravado, NewControlsPulseBrighterThenRest) {
    // At phase 5 the jog is new: brighter at the middle of a pulse, as before once the three are over.
    criar(5);
    const QRect prato =
        QRect(px(*painel, {nx::JOG.cx - 180, nx::JOG.cy - 180}), px(*painel, {nx::JOG.cx - 130, nx::JOG.cy - 130}));
    painel->desenhar();
    const double antes = luminanciaMedia(painel->grab().toImage(), prato);
    relogio.advance(1200);
    painel->desenhar();
    const double pico = luminanciaMedia(painel->grab().toImage(), prato);
    relogio.advance(7000);
    painel->desenhar();
    const double depois = luminanciaMedia(painel->grab().toImage(), prato);
    EXPECT_GT(pico, 1.3 * antes);
    EXPECT_NEAR(depois, antes, 1.0);
    // PLAY (phase 4) is open and not new: it never pulses.
    EXPECT_EQ(modelo->aparenciaDe("play").brilho, 1);
}

// A still player asks for no paint frame after frame; a change it shows does.
TEST_F(PainelGravado, PaintsOnlyWhenWhatItShowsChanged) {
    criar(99);
    struct ContaPinturas : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } pinturas;
    painel->installEventFilter(&pinturas);
    // One frame of the loop; whether it painted.
    auto pintou = [&] {
        const int antes = pinturas.n;
        painel->desenhar();
        QCoreApplication::processEvents();
        return pinturas.n > antes;
    };
    relogio.advance(3 * devices::kMsPorPulso);  // past the new controls' pulses
    pintou();
    for (int i = 0; i < 10; ++i) {
        relogio.advance(16);
        EXPECT_FALSE(pintou()) << "nothing moved, frame " << i;
    }
    deck.track_ = devices::FaixaDoPlayer{.duration = 10};  // the screen's time
    EXPECT_TRUE(pintou());
    deck.playing_ = true;  // the jog's state
    EXPECT_TRUE(pintou());
    EXPECT_FALSE(pintou()) << "playing, but the playhead did not move";
    deck.livePos_ = 44100;
    EXPECT_TRUE(pintou());
}

TEST(DesenhoNXS2, PrintedTextsGrowOnlyIntoTheRoomTheirNeighboursLeave) {
    // Each text's box (its capitals, its width) at the size it may take.
    const auto serig = nx::SERIG();
    const std::vector<double>& folga = folgaDosImpressosNXS2();
    ASSERT_EQ(folga.size(), serig.size());
    auto caixa = [&](std::size_t i, double f) {
        const double t = serig[i].tamanho * nx::serig::kEscala * f;
        const double w =
            larguraDoTexto(QString::fromUtf8(serig[i].texto.data(), static_cast<qsizetype>(serig[i].texto.size())),
                           fonte({t, QFont::Medium, false, nx::serig::kEspacamentoEm}));
        return QRectF(serig[i].x - w / 2, serig[i].y - t * 0.38, w, t * 0.76);
    };
    int crescem = 0;
    for (std::size_t i = 0; i < serig.size(); ++i) {
        EXPECT_GE(folga[i], 1.0) << serig[i].texto;
        EXPECT_LE(folga[i], 1.5) << serig[i].texto;
        crescem += folga[i] > 1.2;
        for (std::size_t j = i + 1; j < serig.size(); ++j) {
            if (caixa(i, 1).intersects(caixa(j, 1))) continue;  // printed touching: not this rule's doing
            EXPECT_FALSE(caixa(i, folga[i]).intersects(caixa(j, folga[j])))
                << serig[i].texto << " meets " << serig[j].texto;
        }
    }
    // Room is left for most: the rule is not "never grow".
    EXPECT_GT(crescem, static_cast<int>(serig.size()) / 3);
}

}  // namespace
}  // namespace zunda::app
