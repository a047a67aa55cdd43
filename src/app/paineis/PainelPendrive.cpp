#include "app/paineis/PainelPendrive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/JanelaPrincipal.h"
#include "drive/GravadorDePendrive.h"
#include "drive/LimpezaDoPendrive.h"
#include "drive/Pendrive.h"
#include "drive/SelecaoDeExportacao.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace zunda::app {

namespace {

QString esc(const std::string& s) {
    return QString::fromStdString(s).toHtmlEscaped();
}

// #pdEscolha's items beside the whole collection; each node's path is in #pdListas.
const QString kTodas = QStringLiteral("/");
const QString kMarcadas = QStringLiteral("*");
constexpr int kCaminho = Qt::UserRole;
constexpr int kAlturaDasListas = 180;  // #pdListas's most, in pixels

}  // namespace

PainelPendrive::PainelPendrive(drive::ExportacaoDoPendrive& fluxo, library::Biblioteca& biblioteca, Ligacoes ligacoes,
                               QWidget* pai)
    : QWidget(pai), fluxo_(fluxo), biblioteca_(biblioteca), ligacoes_(std::move(ligacoes)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    resumo_ = rotulo({}, nullptr, this);
    resumo_->setObjectName(QStringLiteral("pdResumo"));
    resumo_->setTextFormat(Qt::RichText);
    v->addWidget(resumo_);
    todas_ = new QPushButton(QStringLiteral("usar a coleção toda"), this);
    todas_->setObjectName(QStringLiteral("pdTodas"));
    todas_->setCursor(Qt::PointingHandCursor);
    adicionarClasse(todas_, "link");
    auto* linhaTodas = new QHBoxLayout;
    linhaTodas->addWidget(todas_);
    linhaTodas->addStretch(1);
    v->addLayout(linhaTodas);

    v->addWidget(rotulo(QStringLiteral("O que vai"), nullptr, this));
    escolha_ = new QComboBox(this);
    escolha_->setObjectName(QStringLiteral("pdEscolha"));
    v->addWidget(escolha_);
    listas_ = new QTreeWidget(this);
    listas_->setObjectName(QStringLiteral("pdListas"));
    listas_->setHeaderHidden(true);
    listas_->setRootIsDecorated(true);
    listas_->setSelectionMode(QAbstractItemView::NoSelection);
    // Long names are cut short with "…" rather than scrolled sideways, which would eat the rows' height.
    listas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listas_->setToolTip(QStringLiteral("Marque as playlists e pastas que vão; uma pasta leva tudo o que tem dentro"));
    v->addWidget(listas_);
    preencherEscolha();

    rotuloDaPlaylist_ = rotulo(QStringLiteral("Nome da playlist"), nullptr, this);
    v->addWidget(rotuloDaPlaylist_);
    playlist_ = new QLineEdit(QString::fromStdString(fluxo_.nomeDaPlaylist), this);
    playlist_->setObjectName(QStringLiteral("pdPlaylist"));
    v->addWidget(playlist_);

    v->addWidget(rotulo(QStringLiteral("Para os aparelhos"), nullptr, this));
    aparelhos_ = new QComboBox(this);
    aparelhos_->setObjectName(QStringLiteral("pdAparelhos"));
    for (const drive::Aparelhos a : {drive::Aparelhos::antigos, drive::Aparelhos::nxs2, drive::Aparelhos::cdj3000})
        aparelhos_->addItem(QString::fromUtf8(drive::descricaoDosAparelhos(a).data(),
                                              static_cast<int>(drive::descricaoDosAparelhos(a).size())),
                            static_cast<int>(a));
    v->addWidget(aparelhos_);
    mesmoAssim_ = new QCheckBox(QStringLiteral("Gravar também o que eles não tocam"), this);
    mesmoAssim_->setObjectName(QStringLiteral("pdMesmoAssim"));
    v->addWidget(mesmoAssim_);

    gravar_ = new QPushButton(QStringLiteral("Escolher o pendrive e gravar"), this);
    gravar_->setObjectName(QStringLiteral("pdGravar"));
    gravar_->setCursor(Qt::PointingHandCursor);
    adicionarClasse(gravar_, "forte");
    v->addWidget(gravar_);

    progresso_ = new QProgressBar(this);
    progresso_->setObjectName(QStringLiteral("pdProgresso"));
    progresso_->setTextVisible(false);
    progresso_->setFixedHeight(6);
    progresso_->hide();
    v->addWidget(progresso_);

    log_ = rotulo({}, "aviso", this);
    log_->setObjectName(QStringLiteral("pdLog"));
    log_->setTextFormat(Qt::RichText);
    log_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(log_);
    substituir_ = new QPushButton(QStringLiteral("Substituir o export.pdb do pendrive e gravar"), this);
    substituir_->setObjectName(QStringLiteral("pdSubstituir"));
    substituir_->setCursor(Qt::PointingHandCursor);
    substituir_->hide();
    v->addWidget(substituir_);

    historico_ = new QPushButton(QStringLiteral("Trazer o histórico do pendrive"), this);
    historico_->setObjectName(QStringLiteral("pdHistorico"));
    historico_->setCursor(Qt::PointingHandCursor);
    historico_->setToolTip(
        QStringLiteral("As músicas que os aparelhos tocaram, em cada sessão, viram playlists da "
                       "coleção («Histórico …»)"));
    auto* linhaHistorico = new QHBoxLayout;
    linhaHistorico->addWidget(historico_);
    linhaHistorico->addStretch(1);
    v->addLayout(linhaHistorico);

    v->addSpacing(6);
    v->addWidget(rotulo(QStringLiteral("<b>O que vai no pendrive</b>"), nullptr, this));
    auto* lista = rotulo(QStringLiteral("<ul style=\"margin-left:-20px\">"
                                        "<li><code>PIONEER/rekordbox/export.pdb</code>: o banco que o CDJ lê</li>"
                                        "<li><code>PIONEER/USBANLZ/.../ANLZ0000.DAT</code> e <code>.EXT</code>: "
                                        "grade de beats, hot cues e onda</li>"
                                        "<li><code>Contents/</code>: as músicas</li></ul>"),
                         nullptr, this);
    lista->setObjectName(QStringLiteral("pdConteudo"));
    lista->setTextFormat(Qt::RichText);
    v->addWidget(lista);
    v->addWidget(
        rotulo(QStringLiteral("Formate o pendrive em FAT32 (o que todo CDJ lê). Firmware do aparelho não é "
                              "tocado: a compatibilidade vem só do formato do pendrive. Se já houver um export "
                              "do rekordbox, as músicas e playlists dele continuam listadas ao lado das nossas, e "
                              "uma cópia dele fica guardada ao lado antes de gravar, e nunca é apagada. Das cópias "
                              "dos exports do próprio Zunda DJ, ficam as %1 mais novas.")
                   .arg(drive::kCopiasDoZunda),
               "apagado", this));
    v->addStretch(1);

    connect(todas_, &QPushButton::clicked, this, [this] {
        fluxo_.usarColecaoToda();
        Q_EMIT colecaoTodaEscolhida();
    });
    connect(playlist_, &QLineEdit::textEdited, this,
            [this](const QString& texto) { fluxo_.nomeDaPlaylist = texto.toStdString(); });
    connect(aparelhos_, &QComboBox::activated, this, [this](int i) {
        fluxo_.escolherAparelhos(static_cast<drive::Aparelhos>(aparelhos_->itemData(i).toInt()));
    });
    connect(mesmoAssim_, &QCheckBox::toggled, this, [this](bool sim) {
        fluxo_.mesmoAssim = sim;
        pintarPendrive();  // the summary counts what goes
    });
    connect(gravar_, &QPushButton::clicked, this, &PainelPendrive::exportar);
    connect(escolha_, &QComboBox::activated, this, &PainelPendrive::escolher);
    connect(listas_, &QTreeWidget::itemChanged, this, [this] { marcou(); });
    connect(historico_, &QPushButton::clicked, this, &PainelPendrive::trazerHistorico);
    // The DJ chose to replace a database that cannot be kept: once, into the same folder.
    connect(substituir_, &QPushButton::clicked, this, [this] {
        if (fluxo_.gravando() || destino_.isEmpty()) return;
        fluxo_.substituir = true;
        fluxo_.exportar(destino_.toStdString());
        fluxo_.substituir = false;
    });

    tokenFluxo_ = fluxo_.on("mudou", [this] {
        if (!mensagemFica_ || fluxo_.gravando()) {
            mensagem_.reset();
            mensagemFica_ = false;
        }
        pintarPendrive();
    });
    tokenFim_ = fluxo_.on("fim", [this] {
        recusa_.clear();
        pintarPendrive();
    });
    tokenListas_ = biblioteca_.on("listas", [this] { preencherEscolha(); });
    // The summary counts the analysed tracks; only worth it while it shows.
    tokenColecao_ = biblioteca_.on("mudou", [this] {
        if (isVisible()) pintarPendrive();
    });
    pintarPendrive();
}

PainelPendrive::~PainelPendrive() {
    fluxo_.off(tokenFluxo_);
    fluxo_.off(tokenFim_);
    biblioteca_.off(tokenColecao_);
    biblioteca_.off(tokenListas_);
}

void PainelPendrive::preencherEscolha() {
    const QString antes = escolha_->currentData().toString();
    const std::vector<std::string> marcadasAntes = marcadas();
    const library::ArvoreDeListas& arvore = biblioteca_.listas();
    {
        const QSignalBlocker calado(escolha_);
        escolha_->clear();
        escolha_->addItem(QStringLiteral("A coleção toda"), QString());
        if (!arvore.vazia()) {
            escolha_->addItem(QStringLiteral("Todas as playlists, em pastas"), kTodas);
            escolha_->addItem(QStringLiteral("As playlists e pastas marcadas abaixo"), kMarcadas);
        }
        escolha_->setCurrentIndex(std::max(0, escolha_->findData(antes)));
    }
    {
        const QSignalBlocker calado(listas_);
        listas_->clear();
        plantar(nullptr, 0, marcadasAntes);
        listas_->expandAll();
    }
    listas_->setVisible(!arvore.vazia());
    ajustarAltura();
    // A tree chosen before is taken again as it is now (tracks added, a playlist renamed or gone).
    const QString agora = escolha_->currentData().toString();
    if (agora == kTodas || agora == kMarcadas || (agora.isEmpty() && !antes.isEmpty()))
        escolher(escolha_->currentIndex());
}

void PainelPendrive::ajustarAltura() {
    // As tall as its rows, up to a limit past which it scrolls: a short tree leaves no empty box.
    int linhas = 0;
    for (QTreeWidgetItemIterator it(listas_); *it; ++it)
        ++linhas;
    const int linha = std::max(1, listas_->sizeHintForRow(0));
    listas_->setFixedHeight(std::min(kAlturaDasListas, std::max(1, linhas) * linha + 2 * listas_->frameWidth() + 4));
}

void PainelPendrive::plantar(QTreeWidgetItem* pai, std::int64_t id, const std::vector<std::string>& marcadas) {
    const library::ArvoreDeListas& arvore = biblioteca_.listas();
    for (const library::ListaDeReproducao* l : arvore.filhos(id)) {
        auto* item = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(listas_);
        const std::string caminho = arvore.caminho(l->id);
        item->setText(0, QString::fromStdString(l->nome) + (l->pasta ? QStringLiteral("/") : QString()));
        item->setData(0, kCaminho, QString::fromStdString(caminho));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool marcada = std::find(marcadas.begin(), marcadas.end(), caminho) != marcadas.end();
        item->setCheckState(0, marcada ? Qt::Checked : Qt::Unchecked);
        if (l->pasta) plantar(item, l->id, marcadas);
    }
}

std::vector<std::string> PainelPendrive::marcadas() const {
    std::vector<std::string> r;
    if (!listas_) return r;
    for (QTreeWidgetItemIterator it(listas_, QTreeWidgetItemIterator::Checked); *it; ++it)
        r.push_back((*it)->data(0, kCaminho).toString().toStdString());
    return r;
}

void PainelPendrive::marcou() {
    const int indice = escolha_->findData(marcadas().empty() ? QString() : kMarcadas);
    // Unchecking the last one while the checked ones were chosen: the whole collection again.
    if (indice == 0 && escolha_->currentData().toString() != kMarcadas) return;
    escolha_->setCurrentIndex(indice);
    escolher(indice);
}

void PainelPendrive::escolher(int indice) {
    const QString escolhido = escolha_->itemData(indice).toString();
    if (escolhido.isEmpty()) {
        fluxo_.usarColecaoToda();
        Q_EMIT colecaoTodaEscolhida();
        return;
    }
    std::vector<drive::PlaylistParaExportar> arvore = drive::playlistsDaColecao(biblioteca_.listas());
    if (escolhido == kMarcadas) {
        const std::vector<std::string> caminhos = marcadas();
        if (caminhos.empty()) {
            // Nothing checked (or what was checked is gone): the whole collection, until something is.
            fluxo_.usarColecaoToda();
            pintarPendrive(QString::fromUtf8(kMarqueAbaixo));
            return;
        }
        std::vector<std::string> naoAchados;
        arvore = drive::escolherPlaylists(arvore, caminhos, naoAchados);
    }
    fluxo_.selecionarPlaylists(std::move(arvore));
}

void PainelPendrive::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The files are looked at now (changed since the analysis? a format the
    // records do not know yet?), so the summary can name what stays off before
    // the button is pressed.
    fluxo_.conferirFaixas();
    pintarPendrive();
    ajustarAltura();  // the rows' height is known once the style sheet is on
}

void PainelPendrive::pintarPendrive(std::optional<QString> msg) {
    const drive::SelecaoDeExportacao& s = fluxo_.selecao;
    if (s.playlist) {
        const drive::PrevisaoDaExportacao p = fluxo_.previsao();
        const std::string fica = drive::resumoDoQueFica(p, fluxo_.aparelhos);
        resumo_->setText(QStringLiteral("%1 músicas da playlist do Spotify <b>%2</b> vão para o pendrive.%3")
                             .arg(p.vao.size())
                             .arg(esc(*s.playlist))
                             .arg(fica.empty() ? QString() : QStringLiteral(" ") + esc(fica)));
    } else {
        resumo_->setText(esc(fluxo_.resumo()));
    }
    todas_->setVisible(s.playlist.has_value());
    if (s.playlist || (s.arvore.empty() && escolha_->currentIndex() != 0)) {
        const QSignalBlocker calado(escolha_);
        escolha_->setCurrentIndex(0);  // a Spotify playlist or the whole collection, chosen elsewhere
    }
    // A tree goes with its own names: the one-playlist name would do nothing there.
    rotuloDaPlaylist_->setVisible(s.arvore.empty());
    playlist_->setVisible(s.arvore.empty());
    substituir_->setVisible(fluxo_.precisaSubstituir && !fluxo_.gravando());

    const QString nome = QString::fromStdString(fluxo_.nomeDaPlaylist);
    if (playlist_->text() != nome) playlist_->setText(nome);

    if (msg) {
        mensagem_ = std::move(msg);
        mensagemFica_ = false;
    }
    QString texto;
    if (mensagem_) {
        texto = mensagem_->toHtmlEscaped();
    } else {
        if (!fluxo_.destaque.empty()) texto = QStringLiteral("<b>%1</b> ").arg(esc(fluxo_.destaque));
        texto += esc(fluxo_.log).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    }
    if (!recusa_.isEmpty()) texto += QStringLiteral("<br>") + recusa_.toHtmlEscaped();
    log_->setText(texto);
    log_->setVisible(!texto.isEmpty());
    // A finished export reads as a success, a failure as a warning.
    const bool pronto = !mensagem_ && fluxo_.estado == drive::ExportacaoDoPendrive::Estado::pronto && recusa_.isEmpty();
    if (pronto) {
        removerClasse(log_, "aviso");
        adicionarClasse(log_, "ok");
    } else {
        removerClasse(log_, "ok");
        adicionarClasse(log_, "aviso");
    }

    {
        const QSignalBlocker calado(aparelhos_);
        aparelhos_->setCurrentIndex(aparelhos_->findData(static_cast<int>(fluxo_.aparelhos)));
    }
    {
        const QSignalBlocker calado(mesmoAssim_);
        mesmoAssim_->setChecked(fluxo_.mesmoAssim);
    }

    const bool gravando = fluxo_.gravando();
    progresso_->setVisible(gravando);
    if (gravando) {
        progresso_->setRange(0, std::max(1, fluxo_.total));
        progresso_->setValue(fluxo_.feitos);
    }
}

void PainelPendrive::exportar() {
    if (fluxo_.gravando()) {
        recusa_ = QString::fromUtf8(kJaGravando);
        pintarPendrive();
        return;
    }
    // Nothing ready: the flow says so before any folder is asked for.
    if (drive::faixasParaExportar(fluxo_.selecao, biblioteca_).empty()) {
        fluxo_.exportar({});
        return;
    }
    const QString pasta = ligacoes_.escolherPasta ? ligacoes_.escolherPasta() : QString();
    if (pasta.isEmpty()) return;  // cancelled: nothing is said
    destino_ = pasta;
    fluxo_.exportar(pasta.toStdString());
}

void PainelPendrive::trazerHistorico() {
    if (!historico_->isEnabled()) return;  // one reading at a time
    const QString pasta = ligacoes_.escolherPasta ? ligacoes_.escolherPasta() : QString();
    if (pasta.isEmpty()) return;
    historico_->setEnabled(false);
    avisarDoHistorico(QStringLiteral("Lendo o histórico do pendrive…"));
    leitor_.enviar([this, pasta = pasta.toStdString()] {
        std::vector<drive::HistoricoDoPendrive> historicos;
        std::string erro;
        try {
            platform::SistemaDeArquivosPosix fs;
            const std::filesystem::path banco =
                std::filesystem::path(pasta) / std::string(drive::kCaminhoDoBanco).substr(1);
            historicos = drive::historicosDoPendrive(
                drive::lerPdb(drive::lerConferido(fs, banco, &drive::conferirCabecalhoDePdb)));
        } catch (const std::exception& e) {
            erro = e.what();
        }
        // Dropped by Qt when the panel is gone meanwhile.
        QMetaObject::invokeMethod(
            this, [this, pasta, historicos = std::move(historicos), erro] { historicoLido(pasta, historicos, erro); },
            Qt::QueuedConnection);
    });
}

void PainelPendrive::avisarDoHistorico(const QString& texto) {
    pintarPendrive(texto);
    mensagemFica_ = true;
}

void PainelPendrive::historicoLido(const std::string& pasta, const std::vector<drive::HistoricoDoPendrive>& historicos,
                                   const std::string& erro) {
    historico_->setEnabled(true);
    if (!erro.empty()) {
        avisarDoHistorico(QStringLiteral("Não consegui ler o histórico de %1: %2")
                              .arg(QString::fromStdString(pasta), QString::fromStdString(erro)));
        return;
    }
    if (historicos.empty()) {
        avisarDoHistorico(QStringLiteral("O pendrive não tem histórico dos aparelhos."));
        return;
    }
    int vieram = 0, jaHavia = 0, semPar = 0;
    std::size_t musicas = 0;
    QStringList falhas;
    for (const drive::HistoricoTrazido& t : drive::trazerHistoricos(historicos, biblioteca_)) {
        if (t.jaHavia) {
            ++jaHavia;
        } else if (!t.erro.empty()) {
            falhas << QString::fromStdString(t.nome + ": " + t.erro);
        } else {
            ++vieram;
            musicas += t.faixas;
            semPar += t.semPar;
        }
    }
    if (vieram == 0 && falhas.isEmpty()) {
        avisarDoHistorico(QStringLiteral("O histórico do pendrive já está na coleção."));
        return;
    }
    QString texto = vieram == 1 ? QStringLiteral("Veio 1 playlist do histórico do pendrive")
                                : QStringLiteral("Vieram %1 playlists do histórico do pendrive").arg(vieram);
    texto += musicas == 1 ? QStringLiteral(", com 1 música") : QStringLiteral(", com %1 músicas").arg(musicas);
    if (semPar > 0) texto += QStringLiteral("; %1 tocada(s) que não estão na coleção ficaram de fora").arg(semPar);
    if (jaHavia > 0) texto += QStringLiteral("; %1 já estava(m) na coleção").arg(jaHavia);
    texto += QLatin1Char('.');
    if (!falhas.isEmpty()) texto += QStringLiteral(" Não consegui criar: ") + falhas.join(QStringLiteral("; "));
    avisarDoHistorico(texto);
}

}  // namespace zunda::app
