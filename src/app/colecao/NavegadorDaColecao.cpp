#include "app/colecao/NavegadorDaColecao.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "app/Estilo.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/Cabine.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/colecao/ArvoreDasListas.h"
#include "app/colecao/BarraDaGrade.h"
#include "app/colecao/Colecao.h"
#include "app/colecao/DialogoDeImportacao.h"
#include "app/colecao/EdicaoNaLista.h"
#include "app/colecao/FaixaDeOnda.h"
#include "app/colecao/InformacoesDaFaixa.h"
#include "app/colecao/ListaDaColecao.h"
#include "app/colecao/SobreposicaoDeSoltar.h"
#include "app/paineis/PainelPendrive.h"
#include "platform/Texto.h"

namespace zunda::app {

namespace {

// A removal's or an undo's words stay this long above the table.
constexpr int kMsDoAvisoRecente = 6000;

template <typename T>
T* achar(QWidget& janela, const char* id) {
    T* w = janela.findChild<T*>(QString::fromLatin1(id));
    if (!w) throw std::logic_error(std::string("a janela não tem #") + id);
    return w;
}

// A strip fills its place in the window (#onda1, #onda2), its grid tools at its right.
FaixaDeOnda* montarOnda(QWidget* lugar, engine::Deck& deck, Colecao& colecao, int n, const char* cor) {
    auto* onda =
        new FaixaDeOnda(deck, colecao.carregador, colecao.ondasDosArquivos, n, QColor(QString::fromLatin1(cor)), lugar);
    auto* h = new QHBoxLayout(lugar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(onda, 1);
    h->addWidget(new BarraDaGrade(colecao.grade, colecao.carregador, colecao.biblioteca, n, lugar));
    return onda;
}

// The grid tools of a row's record, as the strips have them (tap tempo needs
// the music playing: it stays on the strips).
void menuDaGrade(QMenu& menu, FerramentasDaGrade& grade, const std::shared_ptr<library::Faixa>& f) {
    auto* g = menu.addMenu(QStringLiteral("Grade"));
    g->setObjectName(QStringLiteral("menuGrade"));
    const bool pronta = f->pronta() && f->bpm > 0;
    const QString ms = QString::number(FerramentasDaGrade::kAjusteMs, 'f', 0);
    auto acao = [&](const QString& texto, std::function<bool(library::Faixa&)> edicao) {
        QAction* a = g->addAction(texto, g, [&grade, f, edicao = std::move(edicao)] { grade.editar(f, edicao); });
        a->setEnabled(pronta && !f->gradeTravada);
    };
    acao(QStringLiteral("Dobrar o andamento (×2)"), library::dobrarTempo);
    acao(QStringLiteral("Metade do andamento (÷2)"), library::metadeDoTempo);
    acao(QStringLiteral("Compasso 1 uma batida antes"),
         [](library::Faixa& r) { return library::moverCompasso(r, -1); });
    acao(QStringLiteral("Compasso 1 uma batida depois"),
         [](library::Faixa& r) { return library::moverCompasso(r, 1); });
    acao(QStringLiteral("Grade %1 ms antes").arg(ms),
         [](library::Faixa& r) { return library::deslocarGrade(r, -FerramentasDaGrade::kAjusteMs); });
    acao(QStringLiteral("Grade %1 ms depois").arg(ms),
         [](library::Faixa& r) { return library::deslocarGrade(r, FerramentasDaGrade::kAjusteMs); });
    // The list has no music playing to tap along with: a DJ who knows the tempo types it.
    QAction* exato = g->addAction(QStringLiteral("Andamento exato…"), g, [&grade, f, dono = menu.parentWidget()] {
        bool ok = false;
        const double bpm =
            QInputDialog::getDouble(dono, QStringLiteral("Andamento da grade"),
                                    QStringLiteral("BPM de \"%1\":").arg(QString::fromStdString(f->titulo)), f->bpm,
                                    library::kBpmMinimoDaGrade, library::kBpmMaximoDaGrade, 2, &ok);
        if (ok) grade.editar(f, [bpm](library::Faixa& r) { return library::definirTempo(r, bpm); });
    });
    exato->setEnabled(pronta && !f->gradeTravada);
    g->addSeparator();
    QAction* trava = g->addAction(QStringLiteral("Grade travada"), g, [&grade, f] { grade.alternarTravaDe(f); });
    trava->setCheckable(true);
    trava->setChecked(f->gradeTravada);
    trava->setEnabled(pronta);
}

}  // namespace

NavegadorDaColecao::NavegadorDaColecao(JanelaPrincipal& janela, Colecao& colecao, Cabine& cabine, LacoDeQuadros& laco,
                                       Ligacoes ligacoes)
    : colecao_(colecao) {
    if (!ligacoes.escolherArquivos) {
        ligacoes.escolherArquivos = [&janela] {
            return DialogoDeImportacao::escolher(&janela,
                                                 QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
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
    informacoes = new PainelDeInformacoes(&janela);
    // The list's menu: the track under the pointer (the DJ's marks and the
    // playlists, its details and grid, a new analysis), or the whole
    // collection analysed again with today's detectors (the cues stay where
    // they are).
    lista->menuDaLinha = [this, &colecao, e = edicao](QMenu& menu, const std::shared_ptr<library::Faixa>& f) {
        if (f) {
            e->acrescentarAoMenu(menu, f);
            menu.addSeparator();
            menu.addAction(QStringLiteral("Informações da faixa"), &menu, [this, f] { mostrarInformacoes(f); });
            menuDaGrade(menu, colecao.grade, f);
            menu.addSeparator();
            menu.addAction(QStringLiteral("Analisar esta música de novo"), &menu,
                           [&colecao, f] { colecao.reanalise.reanalisar({f}); });
        }
        QAction* todas = menu.addAction(QStringLiteral("Analisar a coleção toda de novo"), &menu,
                                        [&colecao] { colecao.reanalise.reanalisar(colecao.biblioteca.faixas()); });
        todas->setEnabled(!colecao.biblioteca.faixas().empty());
    };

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
    // A new search shows its first match.
    QObject::connect(busca, &QLineEdit::textChanged, &modelo, [&modelo, l = lista](const QString& texto) {
        modelo.definirFiltro(texto);
        l->scrollToTop();
    });

    // Notices: the import's or a new analysis's progress while it runs, else
    // what was just taken away or brought back (for a few seconds), else the
    // settings that could not be stored, else the loader's last word, else a
    // store that could not be opened.
    auto recente = std::make_shared<std::string>();
    auto avisar = [this, &colecao, a = aviso, recente] {
        std::string texto8 = colecao.importacao.progresso();
        if (texto8.empty()) texto8 = colecao.grade.aviso;
        if (texto8.empty()) texto8 = colecao.reanalise.progresso();
        if (texto8.empty()) texto8 = *recente;
        if (texto8.empty()) texto8 = avisoDosAjustes_;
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
    tokenGrade_ = colecao.grade.on("aviso", [avisar, recente] {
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
    avisar_ = avisar;
    avisar();

    lista->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(lista, &QWidget::customContextMenuRequested, lista, [l = lista](const QPoint& pos) {
        if (auto menu = l->menuEm(pos)) menu->exec(l->viewport()->mapToGlobal(pos));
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

void NavegadorDaColecao::mostrarInformacoes(std::shared_ptr<library::Faixa> f) {
    if (!f) f = colecao_.modelo.faixaDaLinha(colecao_.modelo.linhaDoIndice(colecao_.modelo.selecionada()));
    if (!f) return;
    const auto& lido = colecao_.exportacao.lido;
    informacoes->mostrar(*f, lido ? &*lido : nullptr);
}

void NavegadorDaColecao::avisarDosAjustes(const std::string& falha) {
    if (!falha.empty()) std::fprintf(stderr, "zunda-dj: ajustes não guardados: %s\n", falha.c_str());
    avisoDosAjustes_ =
        falha.empty() ? std::string() : "Não foi possível guardar os ajustes; as mudanças valem até fechar o programa.";
    avisar_();
}

NavegadorDaColecao::~NavegadorDaColecao() {
    colecao_.importacao.off(tokenImportacao_);
    colecao_.carregador.off(tokenAviso_);
    colecao_.grade.off(tokenGrade_);
    colecao_.biblioteca.off(tokenBiblioteca_);
    colecao_.desfazer.off(tokenDesfazer_);
    colecao_.reanalise.off(tokenReanalise_);
}

}  // namespace zunda::app
