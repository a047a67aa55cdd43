// The frame loop's measurement: each frame's paint runs within its tick, and
// the file gets one line per frame, written off the UI thread.
#include "app/cabine/LacoDeQuadros.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/Clock.h"

namespace zunda::app {
namespace {

class ContaPinturas final : public QWidget {
public:
    int pinturas = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++pinturas; }
};

TEST(LacoDeQuadros, MeasuringWritesOneLinePerFrameWithItsPaintInside) {
    testing::TempDir dir;
    const auto csv = dir.path() / "quadros.csv";
    ContaPinturas janela;
    janela.resize(200, 100);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QCoreApplication::processEvents();
    {
        LacoDeQuadros laco(&janela);
        laco.setParent(nullptr);  // destroyed here, before the window
        int quadro = 0;
        // Something moves on every other frame only.
        laco.adicionar(LacoDeQuadros::Etapa::players, [&] {
            if (++quadro % 2 == 1) janela.update();
        });
        laco.medirEm(csv);
        const int antes = janela.pinturas;
        for (int i = 0; i < 4; ++i)
            laco.quadro();
        EXPECT_EQ(janela.pinturas - antes, 2) << "painted within the frames that moved, without the event loop";
    }
    std::ifstream in(csv);
    std::string linha;
    ASSERT_TRUE(std::getline(in, linha));
    EXPECT_EQ(linha, "inicio_ms,quadro_ms");
    std::vector<double> inicios;
    while (std::getline(in, linha)) {
        std::istringstream campos(linha);
        double inicio = -1, duracao = -1;
        char virgula = 0;
        ASSERT_TRUE(campos >> inicio >> virgula >> duracao) << linha;
        EXPECT_EQ(virgula, ',');
        EXPECT_GE(duracao, 0);
        if (!inicios.empty()) {
            EXPECT_GE(inicio, inicios.back()) << linha;
        }
        inicios.push_back(inicio);
    }
    EXPECT_EQ(inicios.size(), 4u);
}

// Half a second without a paint asked for slows the loop down; a paint asked
// for anywhere in the window, by a frame or by input, brings the pace back.
TEST(LacoDeQuadros, AStillWindowSlowsTheLoopUntilSomethingAsksForAPaint) {
    ContaPinturas janela;
    janela.resize(200, 100);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    LacoDeQuadros laco(&janela);
    bool mover = false;
    laco.adicionar(LacoDeQuadros::Etapa::players, [&] {
        if (mover) janela.update();
    });
    auto quadro = [&] {
        laco.quadro();
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 40; ++i)
        quadro();
    EXPECT_TRUE(laco.ocioso());
    mover = true;
    quadro();
    EXPECT_FALSE(laco.ocioso()) << "a frame that moved";
    mover = false;
    for (int i = 0; i < 40; ++i)
        quadro();
    ASSERT_TRUE(laco.ocioso());
    janela.update();  // as a press on a panel does
    QCoreApplication::processEvents();
    EXPECT_FALSE(laco.ocioso()) << "input";
}

// Paused decks blink their lamps by the clock: a still loop lands a tick on
// each blink edge, and the paint of that tick alone keeps it still; the
// mixer's pulsing lamps are no motion; a player's paint off the edge is.
TEST(LacoDeQuadros, AStillLoopTicksOnTheBlinkEdgesAndABlinkKeepsItStill) {
    ContaPinturas janela;
    janela.resize(200, 100);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    platform::ManualClock relogio(1000);
    LacoDeQuadros laco(&janela);
    laco.seguirOPisca(relogio, 250);
    bool mover = false;
    laco.adicionar(LacoDeQuadros::Etapa::players, [&] {
        if (mover) janela.update();
    });
    QWidget mixer(&janela);  // TAP pulsing on the beat: a paint every frame
    mixer.resize(20, 20);
    mixer.show();
    laco.adicionar(LacoDeQuadros::Etapa::mixer, [&] { mixer.update(); });
    for (int i = 0; i < 20; ++i)
        laco.quadro();
    ASSERT_TRUE(laco.ocioso());
    EXPECT_EQ(laco.proximoTiqueMs(), LacoDeQuadros::kMsOcioso) << "the next edge is 250 ms away";
    relogio.advance(180);
    laco.quadro();
    EXPECT_EQ(laco.proximoTiqueMs(), 70 + 2) << "on the edge at 1250 ms, a little past it";
    relogio.advance(72);
    mover = true;  // the blink
    laco.quadro();
    EXPECT_TRUE(laco.ocioso()) << "a blink is no motion";
    EXPECT_EQ(laco.proximoTiqueMs(), LacoDeQuadros::kMsOcioso);
    relogio.advance(100);
    laco.quadro();
    EXPECT_FALSE(laco.ocioso()) << "a paint off the edge is motion";
}

}  // namespace
}  // namespace zunda::app
