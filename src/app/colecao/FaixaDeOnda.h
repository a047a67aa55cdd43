#pragma once
// A waveform strip widget (#onda1, #onda2): the frame loop calls desenhar()
// once per frame; it reads the deck's live position and cues and the
// snapshot of its track (the loader's for a collection record, the file's
// own otherwise; never the store), draws into its image when anything it
// shows changed, and asks for a repaint.
//
// It is also a control: the wheel (or + and −) zooms the scrolling part
// between 2 and 32 seconds; a click on the overview jumps there, snapped to
// the nearest beat as the player's quantize does, and a drag goes on
// seeking; while the deck is paused, dragging the scrolling part moves the
// track under the playhead like a hand on the platter.
//
// Thread rules: UI thread only.

#include <QImage>
#include <QWidget>
#include <array>

#include "app/colecao/CarregadorDeFaixas.h"
#include "app/colecao/DesenhoDaOnda.h"
#include "app/colecao/OndasDosArquivos.h"
#include "engine/deck/Deck.h"

namespace zunda::app {

class FaixaDeOnda final : public QWidget {
    Q_OBJECT
public:
    // The zoom's steps: seconds across the scrolling part.
    static constexpr std::array<double, 5> kJanelas = {2, 4, 8, 16, 32};

    // Deck `n` (1 or 2) in colour `cor`; the deck, the loader and the files'
    // waveforms outlive the strip.
    FaixaDeOnda(engine::Deck& deck, CarregadorDeFaixas& carregador, OndasDosArquivos& arquivos, int n, QColor cor,
                QWidget* pai = nullptr);

    // Once per display frame.
    void desenhar();
    // What desenhar() read this frame.
    QuadroDaOnda quadro() const;
    const QImage& imagem() const { return imagem_; }

    // The zoom, one step in or out (the key map may call these too).
    void aproximar();
    void afastar();
    double janela() const { return kJanelas[zoom_]; }

    // The strip's parts in its own (logical) pixels.
    QRectF detalhe() const;
    QRectF visaoGeral() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum class Arraste { nada, visao, prato };
    void buscar(double x);  // a jump to the overview's point x

    engine::Deck& deck_;
    CarregadorDeFaixas& carregador_;
    OndasDosArquivos& arquivos_;
    int n_;
    QColor cor_;
    std::size_t zoom_ = 2;  // kJanelas[2]: 8 s
    Arraste arraste_ = Arraste::nada;
    double xDoArraste_ = 0;
    double posDoArraste_ = 0;  // frames under the playhead when the drag began
    DesenhoDaOnda desenho_;
    QImage imagem_;
    QuadroDaOnda ultimo_;
    double dprDoUltimo_ = 0;
};

}  // namespace zunda::app
