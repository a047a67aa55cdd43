#include "app/colecao/ArvoreDasListas.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/JanelaPrincipal.h"

namespace zunda::app {

ArvoreDasListas::ArvoreDasListas(library::Biblioteca& biblioteca, ModeloDaColecao& tabela, TrocaDeListas& troca,
                                 Ligacoes ligacoes, QWidget* pai)
    : QWidget(pai),
      biblioteca_(biblioteca),
      tabela_(tabela),
      troca_(troca),
      ligacoes_(std::move(ligacoes)),
      modelo_(biblioteca) {
    setObjectName(QStringLiteral("listas"));
    if (!ligacoes_.escolherArquivo) {
        ligacoes_.escolherArquivo = [this](const QString& titulo, const QString& filtro) {
            return QFileDialog::getOpenFileName(this, titulo, QString(), filtro);
        };
    }
    if (!ligacoes_.ondeSalvar) {
        ligacoes_.ondeSalvar = [this](const QString& titulo, const QString& sugestao, const QString& filtro) {
            return QFileDialog::getSaveFileName(this, titulo, sugestao, filtro);
        };
    }
    tokenTroca_ = troca_.on("mudou", [this] { avisar(QString::fromStdString(troca_.aviso)); });
    if (!ligacoes_.confirmar) {
        ligacoes_.confirmar = [this](const QString& pergunta) {
            return QMessageBox::question(this, QStringLiteral("Apagar"), pergunta) == QMessageBox::Yes;
        };
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* botoes = new QHBoxLayout;
    auto* novaPlaylist = new QPushButton(QStringLiteral("+ Playlist"), this);
    novaPlaylist->setObjectName(QStringLiteral("bNovaPlaylist"));
    auto* novaPasta = new QPushButton(QStringLiteral("+ Pasta"), this);
    novaPasta->setObjectName(QStringLiteral("bNovaPasta"));
    botoes->addWidget(novaPlaylist);
    botoes->addWidget(novaPasta);
    botoes->addStretch(1);
    v->addLayout(botoes);

    arvore_ = new QTreeView(this);
    arvore_->setObjectName(QStringLiteral("arvoreDeListas"));
    arvore_->setModel(&modelo_);
    arvore_->header()->hide();
    arvore_->setDragDropMode(QAbstractItemView::DragDrop);
    arvore_->setDefaultDropAction(Qt::MoveAction);
    arvore_->setDropIndicatorShown(true);
    arvore_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    arvore_->setSelectionMode(QAbstractItemView::SingleSelection);
    arvore_->setContextMenuPolicy(Qt::DefaultContextMenu);
    v->addWidget(arvore_, 1);
    aviso_ = new QLabel(this);
    aviso_->setObjectName(QStringLiteral("avisoListas"));
    aviso_->setWordWrap(true);
    adicionarClasse(aviso_, "aviso");
    aviso_->hide();
    v->addWidget(aviso_);

    connect(novaPlaylist, &QPushButton::clicked, this, [this] { novaLista(selecionado(), false); });
    connect(novaPasta, &QPushButton::clicked, this, [this] { novaLista(selecionado(), true); });
    connect(arvore_, &QTreeView::clicked, this, [this](const QModelIndex& i) { mostrar(modelo_.idDe(i)); });
    connect(&modelo_, &ModeloDasListas::recusado, this, &ArvoreDasListas::avisar);
    connect(&modelo_, &ModeloDasListas::colocadas, this, &ArvoreDasListas::avisar);
    // A reset (any change of the tree) closes every folder: they open again by id.
    connect(&modelo_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        abertas_.clear();
        atual_ = selecionado();
        vazia_ = modelo_.rowCount() <= 1;
        for (const library::ListaDeReproducao* l : biblioteca_.listas().emOrdem())
            if (l->pasta && arvore_->isExpanded(modelo_.indiceDe(l->id))) abertas_.push_back(l->id);
    });
    connect(&modelo_, &QAbstractItemModel::modelReset, this, [this] {
        // The first tree to arrive (the restore's) opens whole.
        if (vazia_) arvore_->expandAll();
        for (const std::int64_t id : abertas_)
            arvore_->expand(modelo_.indiceDe(id));
        const QModelIndex atual = modelo_.indiceDe(atual_);
        arvore_->setCurrentIndex(atual.isValid() ? atual : modelo_.indiceDe(tabela_.lista()));
    });
    arvore_->expandAll();
    arvore_->setCurrentIndex(modelo_.indiceDe(0));
}

ArvoreDasListas::~ArvoreDasListas() {
    troca_.off(tokenTroca_);
}

namespace {

constexpr const char* kFiltroM3u8 = "Playlist M3U (*.m3u8 *.m3u)";
constexpr const char* kFiltroXml = "Coleção em XML (*.xml)";

std::filesystem::path caminho(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

}  // namespace

void ArvoreDasListas::importarM3u8(std::int64_t id) {
    const QString arquivo =
        ligacoes_.escolherArquivo(QStringLiteral("Importar playlist M3U8"), QString::fromUtf8(kFiltroM3u8));
    if (arquivo.isEmpty()) return;
    const library::ListaDeReproducao* l = id ? biblioteca_.listas().porId(id) : nullptr;
    troca_.importarM3u8(caminho(arquivo), !l ? 0 : l->pasta ? l->id : l->pai);
}

void ArvoreDasListas::exportarM3u8(std::int64_t id) {
    const library::ListaDeReproducao* l = biblioteca_.listas().porId(id);
    if (!l || l->pasta) return;
    const QString destino =
        ligacoes_.ondeSalvar(QStringLiteral("Exportar playlist M3U8"),
                             QString::fromStdString(l->nome) + QStringLiteral(".m3u8"), QString::fromUtf8(kFiltroM3u8));
    if (!destino.isEmpty()) troca_.exportarM3u8(id, caminho(destino));
}

void ArvoreDasListas::importarXml() {
    const QString arquivo =
        ligacoes_.escolherArquivo(QStringLiteral("Importar coleção em XML"), QString::fromUtf8(kFiltroXml));
    if (!arquivo.isEmpty()) troca_.importarXml(caminho(arquivo));
}

void ArvoreDasListas::exportarXml() {
    const QString destino = ligacoes_.ondeSalvar(QStringLiteral("Exportar coleção em XML"),
                                                 QStringLiteral("colecao-zunda-dj.xml"), QString::fromUtf8(kFiltroXml));
    if (!destino.isEmpty()) troca_.exportarXml(caminho(destino));
}

void ArvoreDasListas::avisar(const QString& texto) {
    aviso_->setText(texto);
    aviso_->setVisible(!texto.isEmpty());
}

std::int64_t ArvoreDasListas::selecionado() const {
    return modelo_.idDe(arvore_->currentIndex());
}

std::int64_t ArvoreDasListas::novaLista(std::int64_t id, bool pasta) {
    const library::ListaDeReproducao* l = id ? biblioteca_.listas().porId(id) : nullptr;
    const std::int64_t dentro = !l ? 0 : l->pasta ? l->id : l->pai;
    const std::string nome = biblioteca_.listas().nomeLivre(dentro, pasta ? "Nova pasta" : "Nova playlist");
    std::int64_t nova = 0;
    try {
        nova = pasta ? biblioteca_.criarPasta(nome, dentro) : biblioteca_.criarLista(nome, dentro);
    } catch (const library::ErroDeLista& e) {
        avisar(QString::fromUtf8(e.what()));
        return 0;
    }
    avisar({});
    const QModelIndex i = modelo_.indiceDe(nova);
    arvore_->expand(i.parent());
    arvore_->setCurrentIndex(i);
    if (!pasta) mostrar(nova);
    // The DJ names it right away.
    if (arvore_->isVisible()) arvore_->edit(i);
    return nova;
}

void ArvoreDasListas::apagar(std::int64_t id) {
    const library::ListaDeReproducao* l = biblioteca_.listas().porId(id);
    if (!l) return;
    const QString nome = QString::fromStdString(l->nome);
    const QString pergunta =
        l->pasta
            ? QStringLiteral("Apagar a pasta «%1» e tudo o que está nela? As músicas continuam na coleção.").arg(nome)
            : QStringLiteral("Apagar a playlist «%1»? As músicas continuam na coleção.").arg(nome);
    if (!ligacoes_.confirmar(pergunta)) return;
    biblioteca_.apagarLista(id);
    avisar({});
}

void ArvoreDasListas::mostrar(std::int64_t id) {
    const library::ListaDeReproducao* l = id ? biblioteca_.listas().porId(id) : nullptr;
    if (l && l->pasta) return;  // a folder opens and closes; the table stays
    tabela_.mostrarLista(l ? id : 0);
}

void ArvoreDasListas::contextMenuEvent(QContextMenuEvent* e) {
    const QPoint naArvore = arvore_->viewport()->mapFrom(this, e->pos());
    const QModelIndex i = arvore_->indexAt(naArvore);
    const std::int64_t id = modelo_.idDe(i);
    QMenu menu(this);
    menu.addAction(QStringLiteral("Nova playlist"), this, [this, id] { novaLista(id, false); });
    menu.addAction(QStringLiteral("Nova pasta"), this, [this, id] { novaLista(id, true); });
    if (id != 0) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Renomear"), this, [this, i] { arvore_->edit(i); });
        menu.addAction(QStringLiteral("Apagar…"), this, [this, id] { apagar(id); });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Importar playlist M3U8…"), this, [this, id] { importarM3u8(id); });
    const library::ListaDeReproducao* l = id ? biblioteca_.listas().porId(id) : nullptr;
    if (l && !l->pasta) menu.addAction(QStringLiteral("Exportar como M3U8…"), this, [this, id] { exportarM3u8(id); });
    menu.addAction(QStringLiteral("Importar coleção em XML (do rekordbox e outros)…"), this, [this] { importarXml(); });
    menu.addAction(QStringLiteral("Exportar coleção em XML…"), this, [this] { exportarXml(); });
    menu.exec(e->globalPos());
}

}  // namespace zunda::app
