#pragma once
// The frame loop: once per display frame it draws the players, then the mixer,
// then the waveform strips, in that order. It is the only clock the panels
// draw by; none keeps a timer of its own.
//
// The frame is paced by a precise timer at the refresh rate of the screen the
// window is on (60 Hz when the screen does not say).
//
// Thread rules: UI thread only.

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <vector>

class QWidget;

namespace zunda::app {

class LacoDeQuadros final : public QObject {
    Q_OBJECT
public:
    // What each frame draws, in this order.
    enum class Etapa { players, mixer, faixas };

    // `janela`: the window whose screen sets the pace.
    explicit LacoDeQuadros(QWidget* janela);

    // Adds one drawing to its step; within a step, in the order added.
    void adicionar(Etapa etapa, std::function<void()> desenhar);

    void iniciar();
    void parar();
    bool rodando() const { return timer_.isActive(); }
    // One frame now.
    void quadro();
    double intervaloMs() const { return timer_.interval(); }
    long long quadros() const { return quadros_; }

private:
    void seguirATela();

    QWidget* janela_;
    QTimer timer_;
    std::array<std::vector<std::function<void()>>, 3> etapas_;
    long long quadros_ = 0;
};

}  // namespace zunda::app
