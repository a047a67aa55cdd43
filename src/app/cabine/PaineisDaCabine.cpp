#include "app/cabine/PaineisDaCabine.h"

#include <QVBoxLayout>
#include <QWidget>

#include "app/JanelaPrincipal.h"
#include "app/cabine/Cabine.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/cabine/PainelDJM900.h"
#include "app/cabine/PainelNXS2.h"

namespace zunda::app {

namespace {

// A panel fills its column's width, at the column's top.
void montar(QWidget* coluna, QWidget* painel) {
    auto* v = new QVBoxLayout(coluna);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(painel);
    v->addStretch(0);
}

}  // namespace

PaineisDaCabine::PaineisDaCabine(JanelaPrincipal& janela, Cabine& cabine, LacoDeQuadros& laco) {
    cdj1 = new PainelNXS2(cabine.cdj1, janela.colunaCdj1());
    cdj1->definirFundo(janela.corDasColunas());
    montar(janela.colunaCdj1(), cdj1);
    cdj2 = new PainelNXS2(cabine.cdj2, janela.colunaCdj2());
    cdj2->definirFundo(janela.corDasColunas());
    montar(janela.colunaCdj2(), cdj2);
    djm = new PainelDJM900(cabine.djm, &cabine.som, janela.colunaDjm());
    montar(janela.colunaDjm(), djm);

    laco.adicionar(LacoDeQuadros::Etapa::players, [p = cdj1] { p->desenhar(); });
    laco.adicionar(LacoDeQuadros::Etapa::players, [p = cdj2] { p->desenhar(); });
    laco.adicionar(LacoDeQuadros::Etapa::mixer, [p = djm] { p->desenhar(); });
}

}  // namespace zunda::app
