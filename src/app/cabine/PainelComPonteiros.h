#pragma once
// The pointer handling every drawn panel shares: the mouse's left button and
// each touch point become pointers with their own id (the mouse is 0, touch
// points 1 up), Shift read from the event. A pointer the panel takes at
// press keeps getting its moves until its release or a cancel: a touch
// cancel ends the touch points, hiding the panel ends them all (nothing would
// release them). The panel decides what a pointer does; this base only says
// when and where, in widget pixels. A tooltip shows what the panel's
// dicaDoPonto says of the point under the mouse.
//
// Thread rules: UI thread only.

#include <QPointF>
#include <QWidget>
#include <set>
#include <string>

namespace zunda::app {

class PainelComPonteiros : public QWidget {
public:
    static constexpr int kIdDoMouse = 0;

protected:
    explicit PainelComPonteiros(QWidget* pai = nullptr);

    // A pointer went down at `px`; true when the panel takes it (then its
    // moves, release or cancel follow).
    virtual bool aoApertar(QPointF px, int id, bool shift, bool duplo) = 0;
    virtual void aoMover(QPointF px, int id, bool shift) = 0;
    virtual void aoSoltar(QPointF px, int id, bool shift) = 0;
    virtual void aoCancelar(int id) = 0;
    // The mouse moves with no button held; (-1, -1) when it leaves the panel.
    virtual void aoPassar(QPointF) {}
    // The tooltip at a point: the control's name and value there, or empty
    // over bare case (no tooltip).
    virtual std::string dicaDoPonto(QPointF) const { return {}; }

    bool segurando(int id) const { return presos_.count(id) > 0; }

    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;

private:
    void apertar(QPointF px, int id, bool shift, bool duplo);
    void soltar(QPointF px, int id, bool shift);
    // Ends the held pointers (only the touch points' when `soToques`).
    void cancelar(bool soToques);

    std::set<int> presos_;  // pointer ids the panel took
};

}  // namespace zunda::app
