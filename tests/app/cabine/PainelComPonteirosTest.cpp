// The pointer handling the drawn panels share, with a panel that records what
// it is told: which pointers it gets, and that a held one always ends.
#include "app/cabine/PainelComPonteiros.h"

#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTest>
#include <string>
#include <vector>

namespace zunda::app {
namespace {

// Takes pointers pressed on its left half only.
class PainelGravador final : public PainelComPonteiros {
public:
    PainelGravador() { resize(200, 100); }
    std::vector<std::string> visto;

protected:
    bool aoApertar(QPointF px, int id, bool shift, bool duplo) override {
        const bool toma = px.x() < 100;
        visto.push_back("apertar " + std::to_string(id) + (shift ? " shift" : "") + (duplo ? " duplo" : "") +
                        (toma ? "" : " recusado"));
        return toma;
    }
    void aoMover(QPointF, int id, bool) override { visto.push_back("mover " + std::to_string(id)); }
    void aoSoltar(QPointF, int id, bool) override { visto.push_back("soltar " + std::to_string(id)); }
    void aoCancelar(int id) override { visto.push_back("cancelar " + std::to_string(id)); }
};

TEST(PainelComPonteiros, APointerTakenAtPressGetsItsMovesAndAlwaysEnds) {
    PainelGravador p;
    p.show();
    const QPoint dentro(50, 50), fora(150, 50);
    // The mouse: a refused press gets nothing more; a taken one its moves and release.
    QTest::mousePress(&p, Qt::LeftButton, {}, fora);
    QTest::mouseMove(&p, QPoint(160, 50));
    QTest::mouseRelease(&p, Qt::LeftButton, {}, fora);
    QTest::mousePress(&p, Qt::LeftButton, Qt::ShiftModifier, dentro);
    QTest::mouseMove(&p, QPoint(60, 50));
    // Two fingers while the mouse holds; the system cancels the touch.
    QPointingDevice* tela = QTest::createTouchDevice();
    QTest::touchEvent(&p, tela).press(0, dentro).press(1, fora);
    QTest::touchEvent(&p, tela).move(0, QPoint(40, 40)).move(1, QPoint(170, 40));
    QTest::touchEvent(&p, tela).release(0, dentro).release(1, fora);
    QTest::touchEvent(&p, tela).press(2, dentro);
    QTouchEvent cancela(QEvent::TouchCancel, tela);
    QApplication::sendEvent(&p, &cancela);
    // Hidden while the mouse holds: nothing would release it.
    p.hide();
    QTest::mouseRelease(&p, Qt::LeftButton, {}, dentro);

    EXPECT_EQ(p.visto, (std::vector<std::string>{"apertar 0 recusado", "apertar 0 shift", "mover 0", "apertar 1",
                                                 "apertar 2 recusado", "mover 1", "soltar 1", "apertar 3", "cancelar 3",
                                                 "cancelar 0"}));
}

}  // namespace
}  // namespace zunda::app
