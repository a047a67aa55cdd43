#pragma once
// The bar that offers a newer version: "Zunda DJ {versão} disponível." with
// "Atualizar agora" and "Depois". "Depois" removes it; "Atualizar agora"
// turns its whole text into "Baixando a atualização..." and hands over to the
// updater, which relaunches the program when it is done. A failed download or
// a package that does not check out leaves the bar as it reads (the reason
// goes into its tooltip); the next start offers the update again.
//
// Thread rules: UI thread only.

#include <QFrame>

#include "atualizacao/Atualizador.h"

class QLabel;
class QPushButton;

namespace zunda::app {

class JanelaPrincipal;

class BarraDeAtualizacao : public QFrame {
    Q_OBJECT
public:
    BarraDeAtualizacao(atualizacao::Atualizador& atualizador, const QString& versao, QWidget* pai = nullptr);
    QLabel* texto() const { return texto_; }
    QPushButton* agora() const { return agora_; }
    QPushButton* depois() const { return depois_; }

private:
    void atualizar();

    atualizacao::Atualizador& atualizador_;
    QLabel* texto_ = nullptr;
    QPushButton* agora_ = nullptr;
    QPushButton* depois_ = nullptr;
};

// Starts the check, once, never awaited; a newer version puts the bar at the
// top of the window. Nothing happens where the program may not update itself.
void procurarAtualizacao(atualizacao::Atualizador& atualizador, JanelaPrincipal& janela);

}  // namespace zunda::app
