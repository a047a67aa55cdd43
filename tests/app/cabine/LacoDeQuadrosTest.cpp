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

}  // namespace
}  // namespace zunda::app
