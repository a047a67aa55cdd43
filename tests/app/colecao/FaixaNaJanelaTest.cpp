// The waveform strips as controls, with real mouse and key events: a click on
// the overview seeks with the player's quantize, a drag scrubs a paused deck,
// the wheel and + / − zoom, and a track from outside the collection shows.
#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include "JanelaDaColecao.h"
#include "analysis/Analyzer.h"
#include "app/colecao/FaixaDeOnda.h"

using zunda::testing::Janela;
using zunda::testing::MesaDaColecao;

namespace {

constexpr double kSr = 44100;

}  // namespace

TEST(FaixaNaJanela, AClickOnTheOverviewSeeksSnappedToTheBeatWhenQuantizeIsOn) {
    struct Caso {
        bool quantize;
        double fracao;       // of the overview's width
        double esperadoS;    // the deck's playhead after the click
        double toleranciaS;  // a pixel's worth when not snapped
    };
    // The record: 4 s at 120 BPM from 0.5 s, beats every 0.5 s.
    for (const Caso c : {Caso{true, 0.3, 1.0, 1e-9}, Caso{true, 0.55, 2.0, 1e-9}, Caso{false, 0.3, 1.2, 0.01}}) {
        SCOPED_TRACE(c.fracao);
        MesaDaColecao m;
        m.abrir({m.registro("Um", "X", 120)});
        Janela j(m);
        ASSERT_EQ(m.carregar(1, 0), "");
        auto& A = m.booth.cabine.A;
        A.setQuantize(c.quantize);
        zunda::app::FaixaDeOnda* onda = j.nav->onda1;
        const QRectF visao = onda->visaoGeral();
        const QPoint ponto(static_cast<int>(std::lround(visao.width() * c.fracao)),
                           static_cast<int>(visao.center().y()));
        QTest::mouseClick(onda, Qt::LeftButton, {}, ponto);
        EXPECT_NEAR(A.pos() / kSr, c.esperadoS, c.toleranciaS);
        EXPECT_FALSE(A.playing()) << "a seek keeps the transport as it was";
    }
}

TEST(FaixaNaJanela, DraggingThePausedDetailScrubsAndThePlayingOneIsLeftAlone) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X", 120)});
    Janela j(m);
    ASSERT_EQ(m.carregar(1, 0), "");
    auto& A = m.booth.cabine.A;
    zunda::app::FaixaDeOnda* onda = j.nav->onda1;
    const QRectF detalhe = onda->detalhe();
    const QPoint meio = detalhe.center().toPoint();
    const double quarto = detalhe.width() / 4;
    const double antes = A.livePos();
    // Dragging left by a quarter of the 8 s window: the track moves 2 s on.
    QTest::mousePress(onda, Qt::LeftButton, {}, meio);
    QTest::mouseMove(onda, meio - QPoint(static_cast<int>(quarto), 0));
    QTest::mouseRelease(onda, Qt::LeftButton, {}, meio - QPoint(static_cast<int>(quarto), 0));
    EXPECT_NEAR((A.pos() - antes) / kSr, 2.0, 8.0 / detalhe.width() + 1e-9);
    EXPECT_FALSE(A.playing());

    A.play();
    const double tocando = A.pos();
    QTest::mousePress(onda, Qt::LeftButton, {}, meio);
    QTest::mouseMove(onda, meio + QPoint(static_cast<int>(quarto), 0));
    QTest::mouseRelease(onda, Qt::LeftButton, {}, meio + QPoint(static_cast<int>(quarto), 0));
    EXPECT_EQ(A.pos(), tocando);
}

TEST(FaixaNaJanela, TheWheelAndPlusMinusZoomWithinTheirSteps) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X", 120)});
    Janela j(m);
    ASSERT_EQ(m.carregar(1, 0), "");
    zunda::app::FaixaDeOnda* onda = j.nav->onda1;
    auto roda = [&](int passos) {
        const QPointF p = onda->detalhe().center();
        QWheelEvent e(p, onda->mapToGlobal(p), {}, QPoint(0, 120 * passos), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(onda, &e);
    };
    EXPECT_EQ(onda->janela(), 8);
    roda(1);
    EXPECT_EQ(onda->janela(), 4);
    j.laco.quadro();
    EXPECT_EQ(onda->quadro().janelaS, 4);
    roda(1);
    roda(1);
    EXPECT_EQ(onda->janela(), 2) << "the closest step holds";
    QTest::mouseClick(onda, Qt::LeftButton, {}, onda->detalhe().center().toPoint());
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(onda, Qt::Key_Minus);
    EXPECT_EQ(onda->janela(), 32) << "the widest step holds";
    QTest::keyClick(onda, Qt::Key_Plus);
    EXPECT_EQ(onda->janela(), 16);
}

TEST(FaixaNaJanela, ATrackFromOutsideTheCollectionShowsItsWaveformsAndGrid) {
    MesaDaColecao m;
    m.abrir({});
    Janela j(m);
    const auto arquivo = m.dir.path() / "Fora - Solta.wav";
    const auto x = zunda::testing::groove(124, 12, 44100);
    zunda::testing::gravar(arquivo, zunda::testing::wav16({x, x}, 44100));
    zunda::platform::MemoryKeyValueStore ajustes;
    zunda::analysis::Analyzer analisador(ajustes, m.booth.despachante);
    auto& B = m.booth.cabine.B;
    bool feito = false;
    B.load(arquivo, analisador, [&](const std::string&) { feito = true; });
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return feito && B.track() && B.track()->analyzed; }));
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return j.nav->onda2->quadro().ondas != nullptr; }));
    const zunda::app::QuadroDaOnda q = j.nav->onda2->quadro();
    EXPECT_TRUE(q.temRegistro);
    EXPECT_NEAR(q.bpm, 124, 0.5);
    EXPECT_NEAR(q.duracao, 12, 0.01);
    EXPECT_TRUE(q.rotulo.startsWith(QStringLiteral("Solta"))) << q.rotulo.toStdString();
}
