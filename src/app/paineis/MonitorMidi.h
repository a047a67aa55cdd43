#pragma once
// The controller panel's MIDI monitor (#monitor): the 8 newest messages,
// newest first, each as its bytes in two-digit lower-case hexadecimal, then
// "→ {acao}" when a control matched or the dimmed "sem ação".
//
// A jog wheel sends a message every few milliseconds: each one only copies
// eight short lines and asks for a repaint, which Qt folds into one.
//
// Thread rules: UI thread only.

#include <QWidget>
#include <deque>
#include <vector>

#include "controller/Controladora.h"

namespace zunda::app {

class MonitorMidi final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLinhas = 8;

    explicit MonitorMidi(QWidget* pai = nullptr);

    // Takes the newest messages of the controller's log (newest first).
    void mostrar(const std::deque<controller::Mensagem>& log);

    struct Linha {
        QString bytes;
        QString acao;  // empty: no control matched
    };
    const std::vector<Linha>& linhas() const { return linhas_; }
    // A line as read: "90 0b 7f → deck1.play" or "90 0b 7f sem ação".
    static QString texto(const Linha& l);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int alturaDaLinha() const;

    std::vector<Linha> linhas_;
};

}  // namespace zunda::app
