#pragma once
// A waveform strip widget (#onda1, #onda2): the frame loop calls desenhar()
// once per frame; it reads the deck's live position and cues and the loader's
// snapshot of the record (never the store), draws into its image when
// anything it shows changed, and asks for a repaint.
//
// Thread rules: UI thread only.

#include <QImage>
#include <QWidget>

#include "app/colecao/CarregadorDeFaixas.h"
#include "app/colecao/DesenhoDaOnda.h"
#include "engine/deck/Deck.h"

namespace zunda::app {

class FaixaDeOnda final : public QWidget {
    Q_OBJECT
public:
    // Deck `n` (1 or 2) in colour `cor`; the deck and the loader outlive the strip.
    FaixaDeOnda(engine::Deck& deck, CarregadorDeFaixas& carregador, int n, QColor cor, QWidget* pai = nullptr);

    // Once per display frame.
    void desenhar();
    // What desenhar() read this frame.
    QuadroDaOnda quadro() const;
    const QImage& imagem() const { return imagem_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    engine::Deck& deck_;
    CarregadorDeFaixas& carregador_;
    int n_;
    QColor cor_;
    DesenhoDaOnda desenho_;
    QImage imagem_;
    QuadroDaOnda ultimo_;
    double dprDoUltimo_ = 0;
};

}  // namespace zunda::app
