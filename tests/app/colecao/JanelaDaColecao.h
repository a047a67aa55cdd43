#pragma once
// The window with the collection mounted by NavegadorDaColecao, shown at
// 1500×960 over a MesaDaColecao, for tests that press it by pixels.

#include <QApplication>
#include <memory>
#include <vector>

#include "MesaDaColecao.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/colecao/ListaDaColecao.h"
#include "app/colecao/NavegadorDaColecao.h"

namespace zunda::testing {

using app::DelegadoDaColecao;
using app::ModeloDaColecao;

// The window with the collection mounted, over a collection of three.
struct Janela {
    explicit Janela(MesaDaColecao& m) : mesa(m) {
        zunda::app::NavegadorDaColecao::Ligacoes l;
        l.escolherArquivos = [this] { return escolhidos; };
        l.escolherPasta = [] { return QString(); };
        l.confirmar = [this](const QString& pergunta) {
            perguntas << pergunta;
            return responder;
        };
        nav = std::make_unique<zunda::app::NavegadorDaColecao>(janela, *m.colecao, m.booth.cabine, laco, l);
        janela.resize(1500, 960);
        janela.show();
        QApplication::processEvents();
    }
    ~Janela() { nav.reset(); }

    ModeloDaColecao& modelo() { return mesa.colecao->modelo; }
    // The centre of a cell, or of a load button, in the list's viewport.
    QPoint celula(int linha, int coluna) { return nav->lista->visualRect(modelo().index(linha, coluna)).center(); }
    QPoint botao(int linha, DelegadoDaColecao::Botao b) {
        const QRect r = nav->lista->visualRect(modelo().index(linha, ModeloDaColecao::cCarregar));
        return DelegadoDaColecao::botaoDaCarga(r, b).center();
    }
    QWidget* viewport() { return nav->lista->viewport(); }

    MesaDaColecao& mesa;
    zunda::app::JanelaPrincipal janela{true};
    zunda::app::LacoDeQuadros laco{&janela};
    std::vector<std::filesystem::path> escolhidos;
    QStringList perguntas;  // asked before a deletion
    bool responder = true;
    std::unique_ptr<zunda::app::NavegadorDaColecao> nav;
};

}  // namespace zunda::testing
