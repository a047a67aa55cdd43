#pragma once
// The frame loop: once per display frame it draws the players, then the mixer,
// then the waveform strips, in that order. It is the only clock the panels
// draw by; none keeps a timer of its own.
//
// The frame is paced by a precise timer at the refresh rate of the screen the
// window is on (60 Hz when the screen does not say). Each drawing asks for a
// paint only when what it shows changed, so a still booth costs no painting;
// and once nothing in the window has asked for one for a few frames, the
// loop ticks at kMsOcioso until something does (a paint asked for by input
// anywhere in the window, or by a frame, brings the full pace back at once).
// The players' lamps blink by the clock: a still loop lands a tick on each
// blink edge (seguirOPisca), and the paint of that tick alone keeps it still;
// the mixer's lamps (TAP pulsing on the beat) show at the still pace. So
// paused decks cost about ten ticks a second, not sixty frames.
//
// Measuring (zunda-dj --medir-quadros ARQUIVO.csv): each frame's paint runs
// within its tick, and one line per frame goes to the file, written by a
// thread of its own: when the frame started and how long it took, in ms.
//
// Thread rules: UI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"

class QWidget;

namespace zunda::app {

class LacoDeQuadros final : public QObject {
    Q_OBJECT
public:
    // The pace of a still window: a change waits at most this long to show.
    static constexpr int kMsOcioso = 100;

    // What each frame draws, in this order.
    enum class Etapa { players, mixer, faixas };

    // `janela`: the window whose screen sets the pace.
    explicit LacoDeQuadros(QWidget* janela);
    ~LacoDeQuadros() override;

    // Adds one drawing to its step; within a step, in the order added.
    void adicionar(Etapa etapa, std::function<void()> desenhar);

    void iniciar();
    void parar();
    bool rodando() const { return timer_.isActive(); }
    // One frame now.
    void quadro();
    // The screen's frame interval (the pace while something moves).
    double intervaloMs() const { return intervaloMs_; }
    bool ocioso() const { return ocioso_; }
    // How long until the next tick, in ms.
    int proximoTiqueMs() const { return timer_.interval(); }
    long long quadros() const { return quadros_; }

    // From now on, one line per frame in `csv` ("inicio_ms,quadro_ms").
    void medirEm(const std::filesystem::path& csv);

    // Timed changes: what the frames draw also changes on every `periodoMs`
    // edge of `relogio` (the lamps' blink); the clock outlives the loop.
    void seguirOPisca(const platform::Clock& relogio, double periodoMs);

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    class Registro;
    void seguirATela();
    void acordar();
    // The next still tick: kMsOcioso away, or on the next blink edge when sooner.
    void agendarOcioso();

    QWidget* janela_;
    QTimer timer_;
    std::array<std::vector<std::function<void()>>, 3> etapas_;
    long long quadros_ = 0;
    int intervaloMs_ = 17;
    bool ocioso_ = false;
    int quadrosParados_ = 0;       // frames since a paint was last asked for
    bool dentroDoQuadro_ = false;  // a frame is drawing: its paints are its own
    bool pintou_ = false;          // the frame being drawn asked for a paint
    bool naBorda_ = false;         // this tick falls on a blink edge
    const platform::Clock* relogioDoPisca_ = nullptr;
    double periodoDoPisca_ = 0;
    QElapsedTimer relogio_;
    std::string linhas_;  // measured frames not yet handed to the writer
    std::unique_ptr<Registro> registro_;
};

}  // namespace zunda::app
