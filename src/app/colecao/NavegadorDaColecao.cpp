#include "app/colecao/NavegadorDaColecao.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Estilo.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/Cabine.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/colecao/ArvoreDasListas.h"
#include "app/colecao/Colecao.h"
#include "app/colecao/EdicaoNaLista.h"
#include "app/colecao/FaixaDeOnda.h"
#include "app/colecao/ListaDaColecao.h"
#include "app/colecao/SobreposicaoDeSoltar.h"
#include "app/paineis/PainelPendrive.h"
#include "platform/Texto.h"

namespace zunda::app {

namespace {

// A removal's or an undo's words stay this long above the table.
constexpr int kMsDoAvisoRecente = 6000;

// What the chooser shows: the extensions the collection takes.
const char* const kFiltroDeMusica = "Música (*.mp3 *.wav *.aif *.aiff *.m4a *.aac *.flac *.ogg)";

template <typename T>
T* achar(QWidget& janela, const char* id) {
    T* w = janela.findChild<T*>(QString::fromLatin1(id));
    if (!w) throw std::logic_error(std::string("a janela não tem #") + id);
    return w;
}

// A strip fills its place in the window (#onda1, #onda2).
FaixaDeOnda* montarOnda(QWidget* lugar, engine::Deck& deck, Colecao& colecao, int n, const char* cor) {
    auto* onda = new FaixaDeOnda(deck, colecao.carregador, n, QColor(QString::fromLatin1(cor)), lugar);
    auto* v = new QVBoxLayout(lugar);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(onda);
    return onda;
}

}  // namespace

NavegadorDaColecao::NavegadorDaColecao(JanelaPrincipal& janela, Colecao& colecao, Cabine& cabine, LacoDeQuadros& laco,
                                       Ligacoes ligacoes)
    : colecao_(colecao) {
    if (!ligacoes.escolherArquivos) {
        ligacoes.escolherArquivos = [&janela] {
            const QStringList escolhidos = QFileDialog::getOpenFileNames(
                &janela, QStringLiteral("Escolha as músicas"),
                QStandardPaths::writableLocation(QStandardPaths::MusicLocation), QString::fromUtf8(kFiltroDeMusica));
            std::vector<std::filesystem::path> r;
            for (const QString& s : escolhidos)
                r.emplace_back(s.toStdString());
            return r;
        };
    }
    if (!ligacoes.escolherPasta) {
        ligacoes.escolherPasta = [&janela] {
            return QFileDialog::getExistingDirectory(&janela, QString::fromUtf8(PainelPendrive::kTituloDoDialogo));
        };
    }

    // The table, with its notice line above it.
    QWidget* lugar = janela.lugarDaLista();
    auto* v = new QVBoxLayout(lugar);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    aviso = new QLabel(lugar);
    aviso->setObjectName(QStringLiteral("avisoColecao"));
    adicionarClasse(aviso, "aviso");
    aviso->hide();
    v->addWidget(aviso);
    // The playlist tree on the left, the table taking the rest.
    auto* lado = new QSplitter(Qt::Horizontal, lugar);
    lado->setObjectName(QStringLiteral("ladoDasListas"));
    lado->setChildrenCollapsible(false);
    listas = new ArvoreDasListas(colecao.biblioteca, colecao.modelo, colecao.troca, {ligacoes.confirmar}, lado);
    listas->setMinimumWidth(150);
    lista = new ListaDaColecao(colecao, ligacoes.confirmar, lado);
    lado->addWidget(listas);
    lado->addWidget(lista);
    lado->setStretchFactor(1, 1);
    lado->setSizes({200, 1000});
    v->addWidget(lado, 1);
    edicao = new EdicaoNaLista(*lista, colecao.modelo, colecao.biblioteca);
    colecao.controlavel.mostrar = [l = lista] { l->mostrarSelecionada(); };

    auto* bMix = achar<QPushButton>(janela, "bMix");
    auto* busca = achar<QLineEdit>(janela, "busca");
    auto* pBib = achar<QLabel>(janela, "pBib");
    ModeloDaColecao& modelo = colecao.modelo;
    auto pintada = [&modelo, bMix, pBib] {
        bMix->setChecked(modelo.porMix());
        bMix->setText(modelo.textoDoMix());
        bMix->setProperty("classe", modelo.porMix() ? QStringLiteral("on") : QString());
        pBib->setText(modelo.textoDaBiblioteca());
    };
    QObject::connect(&modelo, &ModeloDaColecao::pintada, bMix, pintada);
    pintada();
    QObject::connect(bMix, &QPushButton::clicked, &modelo, [&modelo] { modelo.alternarMix(); });
    QObject::connect(busca, &QLineEdit::textChanged, &modelo,
                     [&modelo](const QString& texto) { modelo.definirFiltro(texto); });

    // Notices: the import's or a new analysis's progress while it runs, else
    // what was just taken away or brought back (for a few seconds), else the
    // loader's last word, else a store that could not be opened.
    auto recente = std::make_shared<std::string>();
    auto avisar = [&colecao, a = aviso, recente] {
        std::string texto8 = colecao.importacao.progresso();
        if (texto8.empty()) texto8 = colecao.reanalise.progresso();
        if (texto8.empty()) texto8 = *recente;
        if (texto8.empty()) texto8 = colecao.carregador.aviso;
        if (texto8.empty()) texto8 = colecao.biblioteca.aviso();
        if (texto8.empty() && colecao.biblioteca.restaurando()) texto8 = "Lendo a coleção...";
        const QString texto = QString::fromStdString(texto8);
        a->setText(texto);
        a->setVisible(!texto.isEmpty());
    };
    tokenImportacao_ = colecao.importacao.on("mudou", avisar);
    // The latest word wins: a loader's notice replaces a recent removal's.
    tokenAviso_ = colecao.carregador.on("aviso", [avisar, recente] {
        recente->clear();
        avisar();
    });
    tokenBiblioteca_ = colecao.biblioteca.on("mudou", avisar);
    tokenDesfazer_ = colecao.desfazer.on("mudou", [&colecao, avisar, recente, a = aviso] {
        *recente = colecao.desfazer.aviso();
        avisar();
        QTimer::singleShot(kMsDoAvisoRecente, a, [avisar, recente, texto = *recente] {
            if (*recente != texto) return;  // a newer one shows
            recente->clear();
            avisar();
        });
    });
    tokenReanalise_ = colecao.reanalise.on("mudou", avisar);
    avisar();

    // The list's menu: the track's colour, rating, comment and playlists; the
    // track under the pointer, or the whole collection, analysed again with
    // today's detectors (the cues stay where they are).
    lista->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        lista, &QWidget::customContextMenuRequested, lista, [&colecao, l = lista, e = edicao](const QPoint& pos) {
            const QModelIndex i = l->indexAt(pos);
            const auto faixa = i.isValid() ? colecao.modelo.faixaDaLinha(i.row()) : nullptr;
            QMenu menu(l);
            // The DJ's marks and the playlists first, then the analysis.
            if (faixa) {
                e->acrescentarAoMenu(menu, faixa);
                menu.addSeparator();
            }
            if (faixa)
                QObject::connect(menu.addAction(QStringLiteral("Analisar esta música de novo")), &QAction::triggered, l,
                                 [&colecao, faixa] { colecao.reanalise.reanalisar({faixa}); });
            QAction* todas = menu.addAction(QStringLiteral("Analisar a coleção toda de novo"));
            todas->setEnabled(!colecao.biblioteca.faixas().empty());
            QObject::connect(todas, &QAction::triggered, l,
                             [&colecao] { colecao.reanalise.reanalisar(colecao.biblioteca.faixas()); });
            menu.exec(l->viewport()->mapToGlobal(pos));
        });

    // Music files and folders go to the import; a playlist file (M3U8) or a
    // library (the collection XML) dropped or chosen goes in as what it is.
    auto importar = [&colecao](std::vector<std::filesystem::path> caminhos) {
        std::vector<std::filesystem::path> musica;
        for (auto& c : caminhos) {
            const std::string ext = platform::minusculas(c.extension().string());
            if (ext == ".m3u8" || ext == ".m3u") {
                colecao.troca.importarM3u8(c);
            } else if (ext == ".xml") {
                colecao.troca.importarXml(c);
            } else {
                musica.push_back(std::move(c));
            }
        }
        if (!musica.empty()) colecao.importacao.importar(std::move(musica));
    };
    QObject::connect(achar<QPushButton>(janela, "bImportar"), &QPushButton::clicked, lista,
                     [importar, escolher = ligacoes.escolherArquivos] { importar(escolher()); });
    soltar = new SobreposicaoDeSoltar(&janela, importar);

    onda1 = montarOnda(achar<QWidget>(janela, "onda1"), cabine.A, colecao, 1, cor::kAzul);
    onda2 = montarOnda(achar<QWidget>(janela, "onda2"), cabine.B, colecao, 2, cor::kVermelho);
    laco.adicionar(LacoDeQuadros::Etapa::faixas, [o = onda1] { o->desenhar(); });
    laco.adicionar(LacoDeQuadros::Etapa::faixas, [o = onda2] { o->desenhar(); });

    // The drive panel, and the playlist the Spotify panel hands over.
    pendrive = new PainelPendrive(colecao.exportacao, colecao.biblioteca, {ligacoes.escolherPasta});
    janela.instalarNoPainel(janela.painelPendrive(), pendrive);
    QObject::connect(&janela, &JanelaPrincipal::selecaoDeExportacaoMudou, pendrive, [&janela, &colecao] {
        const drive::SelecaoDeExportacao& s = janela.selecaoDeExportacao();
        if (s.playlist) {
            colecao.exportacao.selecionarPlaylist(*s.playlist, s.chaves);
        } else {
            colecao.exportacao.usarColecaoToda();
        }
    });
    QObject::connect(pendrive, &PainelPendrive::colecaoTodaEscolhida, &janela, &JanelaPrincipal::usarColecaoToda);
    QObject::connect(&janela, &JanelaPrincipal::paineisTrocaram, pendrive, [p = pendrive] { p->pintarPendrive(); });
}

NavegadorDaColecao::~NavegadorDaColecao() {
    colecao_.importacao.off(tokenImportacao_);
    colecao_.carregador.off(tokenAviso_);
    colecao_.biblioteca.off(tokenBiblioteca_);
    colecao_.desfazer.off(tokenDesfazer_);
    colecao_.reanalise.off(tokenReanalise_);
}

}  // namespace zunda::app
