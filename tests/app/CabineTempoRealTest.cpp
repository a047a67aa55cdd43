// The booth running as in the program: the sound on the null device's own
// thread, the window painting every frame, a DJ pressing and dragging on the
// players. The audio thread must neither allocate, free nor lock meanwhile:
// it never waits for the painting.

#include <gtest/gtest.h>

#include <QTest>

#include "CabineDeTeste.h"
#include "GuardaDeTempoReal.h"
#include "Sinais.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/cabine/PaineisDaCabine.h"
#include "app/cabine/PainelNXS2.h"
#include "devices/TabelasNXS2.h"

namespace zunda::app {
namespace {

using namespace engine::teste;

devices::Ponto centroDe(std::string_view id) {
    for (const auto& l : devices::nxs2::CONTROLES())
        if (l.id == id) return l.centro();
    return {};
}

TEST(CabineTempoReal, TheAudioThreadNeverWaitsForThePainting) {
    testing::CabineDeTeste t;
    Cabine& c = t.cabine;
    testing::CabineDeTeste::carregar(c.A, testing::groove(124, 20, 44100), 124);
    testing::CabineDeTeste::carregar(c.B, testing::groove(128, 20, 44100), 128);
    JanelaPrincipal janela(true);
    LacoDeQuadros laco(&janela);
    const PaineisDaCabine paineis(janela, c, laco);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    ASSERT_EQ(t.saida.iniciar({true, ""}), "");
    laco.iniciar();
    c.A.play();
    c.B.play();
    QTest::qWait(150);  // the tracks reach their processors

    zerarContagem();
    const long long quadros = laco.quadros();
    PainelNXS2& cdj1 = *paineis.cdj1;
    auto px = [&](devices::Ponto u) { return cdj1.pixelDe(u).toPoint(); };
    // CUE held on the playing deck, the tempo dragged, the jog scratched.
    QTest::mousePress(&cdj1, Qt::LeftButton, {}, px(centroDe("cue")));
    QTest::qWait(100);
    QTest::mouseRelease(&cdj1, Qt::LeftButton, {}, px(centroDe("cue")));
    QTest::mousePress(&cdj1, Qt::LeftButton, {}, px(centroDe("play")));
    QTest::mousePress(&cdj1, Qt::LeftButton, {}, px({devices::nxs2::kFaderX, cdj1.modelo().capaY()}));
    for (int k = 0; k < 10; ++k) {
        QTest::mouseMove(&cdj1, px({devices::nxs2::kFaderX, 900.0 + 20 * k}));
        QTest::qWait(20);
    }
    QTest::mouseRelease(&cdj1, Qt::LeftButton, {}, px({devices::nxs2::kFaderX, 1080}));
    QTest::mousePress(&cdj1, Qt::LeftButton, {}, px({devices::nxs2::JOG.cx, devices::nxs2::JOG.cy - 150}));
    for (int k = 0; k < 10; ++k) {
        QTest::mouseMove(&cdj1, px({devices::nxs2::JOG.cx + 15.0 * k, devices::nxs2::JOG.cy - 150}));
        QTest::qWait(20);
    }
    QTest::mouseRelease(&cdj1, Qt::LeftButton, {}, px({devices::nxs2::JOG.cx + 135, devices::nxs2::JOG.cy - 150}));
    QTest::qWait(300);
    const auto contagemAgora = contagem();
    t.saida.parar();

    EXPECT_GT(laco.quadros() - quadros, 10) << "the window painted while the sound ran";
    EXPECT_GT(t.ctx.framesRendered(), 44100 / 2);
    EXPECT_EQ(t.ctx.droppedCommands(), 0u);
    if (!guardaAtiva()) GTEST_SKIP() << "sanitizer build: the guard is off";
    EXPECT_EQ(contagemAgora.alocacoes, 0u);
    EXPECT_EQ(contagemAgora.liberacoes, 0u);
    EXPECT_EQ(contagemAgora.travas, 0u);
}

}  // namespace
}  // namespace zunda::app
