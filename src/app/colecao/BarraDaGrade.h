#pragma once
// The grid tools beside a player's waveform strip (#grade1, #grade2): TAP,
// ×2, ÷2, bar 1 a beat earlier or later, the grid 5 ms earlier or later, and
// the lock. The buttons only call FerramentasDaGrade; they are enabled while
// the deck holds an analysed collection track, the edits also while its grid
// is unlocked.
//
// Thread rules: UI thread only.

#include <QWidget>

#include "app/colecao/FerramentasDaGrade.h"

class QPushButton;

namespace zunda::app {

class BarraDaGrade final : public QWidget {
    Q_OBJECT
public:
    // Deck `n` (1 or 2); everything given outlives the bar.
    BarraDaGrade(FerramentasDaGrade& ferramentas, CarregadorDeFaixas& carregador, library::Biblioteca& biblioteca,
                 int n, QWidget* pai = nullptr);
    ~BarraDaGrade() override;

    // Enables and checks the buttons from the deck's record.
    void atualizar();

private:
    QPushButton* botao(const char* id, const QString& texto, const QString& dica, int linha, int coluna);

    FerramentasDaGrade& ferramentas_;
    CarregadorDeFaixas& carregador_;
    library::Biblioteca& biblioteca_;
    int n_;
    QPushButton* trava_ = nullptr;
    std::vector<QPushButton*> edicoes_;
    platform::FonteDeEventos::Token carregou_ = 0, ondas_ = 0, mudou_ = 0;
};

}  // namespace zunda::app
