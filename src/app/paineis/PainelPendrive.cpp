#include "app/paineis/PainelPendrive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/JanelaPrincipal.h"
#include "drive/LimpezaDoPendrive.h"
#include "drive/SelecaoDeExportacao.h"

namespace zunda::app {

namespace {

QString esc(const std::string& s) {
    return QString::fromStdString(s).toHtmlEscaped();
}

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
    preencherEscolha();

    v->addWidget(rotulo(QStringLiteral("Nome da playlist"), nullptr, this));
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
    // The DJ chose to replace a database that cannot be kept: once, into the same folder.
    connect(substituir_, &QPushButton::clicked, this, [this] {
        if (fluxo_.gravando() || destino_.isEmpty()) return;
        fluxo_.substituir = true;
        fluxo_.exportar(destino_.toStdString());
        fluxo_.substituir = false;
    });

    tokenFluxo_ = fluxo_.on("mudou", [this] {
        mensagem_.reset();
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
    const QSignalBlocker calado(escolha_);
    escolha_->clear();
    escolha_->addItem(QStringLiteral("A coleção toda"), QString());
    const library::ArvoreDeListas& arvore = biblioteca_.listas();
    if (!arvore.vazia()) escolha_->addItem(QStringLiteral("Todas as playlists, em pastas"), QStringLiteral("/"));
    for (const library::ListaDeReproducao* l : arvore.emOrdem()) {
        const QString recuo(2 * arvore.profundidade(l->id), QLatin1Char(' '));
        escolha_->addItem(recuo + QString::fromStdString(l->nome) + (l->pasta ? QStringLiteral("/") : QString()),
                          QString::fromStdString(arvore.caminho(l->id)));
    }
    escolha_->setCurrentIndex(std::max(0, escolha_->findData(antes)));
}

void PainelPendrive::escolher(int indice) {
    const QString caminho = escolha_->itemData(indice).toString();
    if (caminho.isEmpty()) {
        fluxo_.usarColecaoToda();
        Q_EMIT colecaoTodaEscolhida();
        return;
    }
    std::vector<drive::PlaylistParaExportar> arvore = drive::playlistsDaColecao(biblioteca_.listas());
    if (caminho != QStringLiteral("/")) {
        std::vector<std::string> naoAchados;
        arvore = drive::escolherPlaylists(arvore, {caminho.toStdString()}, naoAchados);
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
    playlist_->setEnabled(s.arvore.empty());
    substituir_->setVisible(fluxo_.precisaSubstituir && !fluxo_.gravando());

    const QString nome = QString::fromStdString(fluxo_.nomeDaPlaylist);
    if (playlist_->text() != nome) playlist_->setText(nome);

    if (msg) mensagem_ = std::move(msg);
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

}  // namespace zunda::app
