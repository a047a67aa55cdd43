#include "app/teclado/TeclasDaJanela.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <cstdio>
#include <string>

#include "app/JanelaPrincipal.h"
#include "app/cabine/Cabine.h"
#include "app/colecao/Colecao.h"
#include "app/colecao/ListaDaColecao.h"
#include "app/colecao/NavegadorDaColecao.h"
#include "app/teclado/AjudaDoTeclado.h"
#include "app/teclado/TecladoDaCabine.h"
#include "controller/TabelaDeAcoes.h"

namespace zunda::app {

TeclasDaJanela::TeclasDaJanela(JanelaPrincipal& janela, Cabine& cabine, Colecao& colecao, NavegadorDaColecao& navegador,
                               const controller::TabelaDeAcoes& tabela, platform::KeyValueStore& ajustes)
    : mapa_(MapaDeTeclas::ler(ajustes)) {
    CarregadorDeFaixas& carregador = colecao.carregador;
    carregador.permitirEmDeckTocando(ajustes.get(CarregadorDeFaixas::kChaveEmDeckTocando).value_or("0") == "1");

    teclado_ = new TecladoDaCabine(&janela, mapa_);
    ajuda_ = new AjudaDoTeclado(mapa_, *teclado_, janela.centralWidget());
    ajuda_->aoMudar = [this, &ajustes, &carregador] {
        const bool emDeckTocando = ajuda_->emDeckTocando()->isChecked();
        carregador.permitirEmDeckTocando(emDeckTocando);
        // Not stored (a full disk): it holds until the program closes.
        if (!mapa_.gravar(ajustes) || !ajustes.set(CarregadorDeFaixas::kChaveEmDeckTocando, emDeckTocando ? "1" : "0"))
            std::fprintf(stderr, "zunda-dj: não consegui guardar as teclas: %s\n", ajustes.lastError().c_str());
    };

    TecladoDaCabine& t = *teclado_;
    for (int n = 1; n <= 2; ++n) {
        const std::string d = "deck" + std::to_string(n) + ".";
        // The controls a controller has too: the same action by the same name.
        for (const char* nome : {"play", "cue", "loopin", "loopout", "reloop"}) {
            t.ligar(d + nome, [&tabela, acao = d + nome](double v, bool) { tabela.executar(acao, v); });
        }
        for (int k = 1; k <= 4; ++k) {
            const std::string K = std::to_string(k);
            t.ligar(d + "hotcue" + K, [&tabela, d, K](double v, bool shift) {
                tabela.executar(d + (shift ? "apagarcue" : "hotcue") + K, v);
            });
        }
        devices::NXS2& cdj = *cabine.decks(n)->painel;
        engine::Deck& deck = *cabine.decks(n)->deck;
        // SYNC as its plate: a refusal blinks it.
        t.ligar(d + "sync", [&cdj](double, bool) { cdj.sincronizar(); });
        t.ligar(d + "tempo-", [&cdj](double, bool) { cdj.passoTempo(-1); });
        t.ligar(d + "tempo+", [&cdj](double, bool) { cdj.passoTempo(1); });
        t.ligar(d + "empurrar-", [&deck](double v, bool) { deck.bend(v > 0 ? -kEmpurrao : 0); });
        t.ligar(d + "empurrar+", [&deck](double v, bool) { deck.bend(v > 0 ? kEmpurrao : 0); });
        // Shift loads even onto a playing deck.
        t.ligar("lib.carregar" + std::to_string(n),
                [&navegador, n](double, bool shift) { navegador.lista->carregarSelecionada(n, shift); });
        t.ligar("lista.carregar" + std::to_string(n),
                [&navegador, n](double, bool) { navegador.lista->carregarSelecionada(n); });
    }
    ListaDaColecao* lista = navegador.lista;
    t.ligar("lista.acima", [lista](double, bool) { lista->moverSelecao(-1); });
    t.ligar("lista.abaixo", [lista](double, bool) { lista->moverSelecao(1); });
    const auto pagina = [lista] {
        return std::max(1, lista->viewport()->height() / DelegadoDaColecao::kAlturaDaLinha - 1);
    };
    t.ligar("lista.pagina-", [lista, pagina](double, bool) { lista->moverSelecao(-pagina()); });
    t.ligar("lista.pagina+", [lista, pagina](double, bool) { lista->moverSelecao(pagina()); });
    t.ligar("lista.tirar", [lista](double, bool) { lista->tirarSelecionada(); });
    auto* busca = janela.findChild<QLineEdit*>(QStringLiteral("busca"));
    t.ligar("janela.buscar", [busca](double, bool) {
        busca->setFocus(Qt::ShortcutFocusReason);
        busca->selectAll();
    });
    t.ligar("janela.navegador", [&janela](double, bool) { janela.alternarNavegadorInteiro(); });
    t.ligar("janela.desfazer", [&colecao](double, bool) { colecao.desfazer.desfazer(); });
    t.ligar("janela.ajuda", [this, &carregador](double, bool) {
        if (ajuda_->isVisible()) {
            ajuda_->hide();
            return;
        }
        const QSignalBlocker quieto(ajuda_->emDeckTocando());
        ajuda_->emDeckTocando()->setChecked(carregador.permiteEmDeckTocando());
        ajuda_->mostrar();
    });
    t.ligar("janela.sair", [&janela](double, bool) { janela.close(); });
}

TeclasDaJanela::~TeclasDaJanela() = default;

}  // namespace zunda::app
