#include "app/JanelaPrincipal.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Estilo.h"
#include "app/paineis/PainelControladora.h"

namespace zunda::app {

namespace {

// The browser keeps at least its top row and a few rows of the list; the
// booth at least the strips and a panel small but whole.
constexpr int kAlturaMinimaDoNavegador = 120;
constexpr int kAlturaMinimaDoPalco = 200;
constexpr int kAlturaDaFaixa = 84;
// Two rows of the strip's grid buttons.
constexpr int kAlturaMinimaDaFaixa = 66;
// The browser's share of the height at the first start, and the shares a
// stored division is held to (a window smaller than the one it was stored in
// still shows both).
constexpr double kParteDoNavegador = 0.36;
constexpr double kMenorParte = 0.15;
constexpr double kMaiorParte = 0.85;

// A booth column: its label ("CDJ 1" with "canal 1" in blue) over the panel's place.
QWidget* coluna(const char* id, const QString& nome, const QString& sub, const char* corSub, QWidget* pai,
                QWidget** lugar) {
    auto* c = new QWidget(pai);
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* cab = new QLabel(QStringLiteral("%1 <span style=\"color:%2;font-weight:normal\">%3</span>")
                               .arg(nome, QString::fromLatin1(corSub), sub),
                           c);
    adicionarClasse(cab, "rotulo");
    cab->setTextFormat(Qt::RichText);
    v->addWidget(cab);
    auto* area = new QWidget(c);
    area->setObjectName(id);
    area->setAttribute(Qt::WA_StyledBackground);
    adicionarClasse(area, "coluna");
    area->setMinimumHeight(80);
    v->addWidget(area, 1);
    *lugar = area;
    return c;
}

}  // namespace

JanelaPrincipal::JanelaPrincipal(bool mudo, QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zunda DJ"));
    resize(1500, 960);
    // Every control stays reachable down to 1280 × 720 and below (the booth scales).
    setMinimumSize(960, 600);
    setStyleSheet(folhaDeEstilo());

    auto* raiz = new QWidget(this);
    raiz->setObjectName("raiz");
    auto* v = new QVBoxLayout(raiz);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(montarTopo());
    // Below the header one splitter: the strips and the booth above, the
    // browser below; the DJ drags the handle (remembered by the program) and
    // the booth scales to the room it is given, so nothing scrolls but the list.
    divisao_ = new QSplitter(Qt::Vertical, raiz);
    divisao_->setObjectName("divisao");
    divisao_->setChildrenCollapsible(false);
    divisao_->setHandleWidth(8);
    auto* palco = new QWidget(divisao_);
    palco->setObjectName("conteudo");
    palco->setAttribute(Qt::WA_StyledBackground);
    auto* vc = new QVBoxLayout(palco);
    vc->setContentsMargins(0, 0, 0, 0);
    vc->setSpacing(0);
    vc->addWidget(montarOndas());
    vc->addWidget(montarCabine(), 1);
    palco->setMinimumHeight(kAlturaMinimaDoPalco);
    divisao_->addWidget(palco);
    divisao_->addWidget(montarNavegador());
    divisao_->setStretchFactor(0, 1);
    divisao_->setStretchFactor(1, 0);
    v->addWidget(divisao_, 1);
    setCentralWidget(raiz);

    painelControladora_ = montarPainel("painelControladora", QStringLiteral("Controladora"));
    painelPendrive_ = montarPainel("painelPendrive", QStringLiteral("Exportar pendrive para CDJ"));
    painelSpotify_ = montarPainel("painelSpotify", QStringLiteral("Playlists do Spotify"));

    auto* ligar = botao("ligar", QStringLiteral("Clique para ligar o som"), raiz);
    ligar->adjustSize();
    ligar->hide();  // the sound runs as soon as the device opens; nothing to unlock natively

    pSaida_->setText(mudo ? QStringLiteral("Saída · mudo") : QStringLiteral("Saída"));

    // Esc closes the open side panel; with none open the key stays free for the widgets.
    esc_ = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { mostrarPainel(nullptr); });
    esc_->setEnabled(false);
}

void JanelaPrincipal::usarTamanho(QSize tamanho) {
    setMinimumSize(minimumSize().boundedTo(tamanho));
    resize(tamanho);
    dividirPelaAltura();
}

QSize JanelaPrincipal::tamanhoQueCabe(QSize desejado, QSize minimo, QRect tela) {
    if (tela.isEmpty()) return desejado;
    // A window frame and a panel or dock take some of the screen.
    const QSize livre = (tela.size() - QSize(16, 48)).expandedTo(QSize(320, 240));
    return desejado.boundedTo(livre).expandedTo(minimo.boundedTo(livre));
}

void JanelaPrincipal::caberNaTela() {
    const QScreen* tela = screen();
    if (!tela) return;
    const QRect area = tela->availableGeometry();
    const QSize tamanho = tamanhoQueCabe(size(), minimumSize(), area);
    setMinimumSize(minimumSize().boundedTo(tamanho));
    resize(tamanho);
    dividirPelaAltura();
}

void JanelaPrincipal::dividirPelaAltura(std::optional<double> parteDoNavegador) {
    const double parte = std::clamp(parteDoNavegador.value_or(kParteDoNavegador), kMenorParte, kMaiorParte);
    // Before the first show the splitter has no height of its own: the window's, less the header.
    const int total =
        divisao_->height() > 100 && divisao_->isVisible() ? divisao_->height() : std::max(1, height() - 60);
    const int navegador = std::max(kAlturaMinimaDoNavegador, static_cast<int>(total * parte));
    divisao_->setSizes({total - navegador, navegador});
}

double JanelaPrincipal::parteDoNavegador() const {
    const QList<int> s = divisao_->sizes();
    const int total = s.size() == 2 ? s[0] + s[1] : 0;
    return total > 0 ? static_cast<double>(s[1]) / total : kParteDoNavegador;
}

void JanelaPrincipal::alternarNavegadorInteiro() {
    QWidget* palco = divisao_->widget(0);
    palco->setVisible(!palco->isVisible());
    Q_EMIT navegadorInteiroMudou(!palco->isVisible());
}

bool JanelaPrincipal::navegadorInteiro() const {
    return divisao_->widget(0)->isHidden();
}

bool JanelaPrincipal::event(QEvent* e) {
    // A pill's new words may no longer fit the header's one row.
    if (e->type() == QEvent::LayoutRequest && topo_) aplicarLargura(width());
    return QMainWindow::event(e);
}

void JanelaPrincipal::closeEvent(QCloseEvent* e) {
    const QString motivo = motivoParaPerguntarAoFechar ? motivoParaPerguntarAoFechar() : QString();
    if (motivo.isEmpty()) {
        e->accept();
        return;
    }
    const bool fechar = confirmarFechar ? confirmarFechar(motivo)
                                        : QMessageBox::question(this, QStringLiteral("Fechar o Zunda DJ"),
                                                                motivo + QStringLiteral(" Fechar agora para a música."),
                                                                QMessageBox::Close | QMessageBox::Cancel,
                                                                QMessageBox::Cancel) == QMessageBox::Close;
    if (fechar) {
        e->accept();
    } else {
        e->ignore();
    }
}

void JanelaPrincipal::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    aplicarLargura(e->size().width());
    // The strips give the booth some of their height on a short screen: 84 px
    // from 960 px up, down to 48.
    const int faixa = std::clamp(e->size().height() * kAlturaDaFaixa / 960, kAlturaMinimaDaFaixa, kAlturaDaFaixa);
    for (const char* id : {"onda1", "onda2"}) {
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(id)); w && w->height() != faixa) w->setFixedHeight(faixa);
    }
    if (QFrame* aberto = painelAberto()) posicionarPainel(aberto);
}

void JanelaPrincipal::aplicarLargura(int largura) {
    // The header takes two rows whenever its pills and buttons do not fit in
    // one: a pill is never cut mid-word.
    int precisa = topo_->contentsMargins().left() + topo_->contentsMargins().right() + topo_->spacing();
    for (int i = 0; i < topo_->count(); ++i)
        if (QWidget* w = topo_->itemAt(i)->widget()) precisa += w->sizeHint().width();
    const bool duasLinhas = largura < kLarguraEstreita || largura < precisa;
    topo_->setDirection(duasLinhas ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    const bool estreita = largura < kLarguraEstreita;
    if (estreita == estreita_) return;
    estreita_ = estreita;
    for (QWidget* c : colunas_)
        cabine_->removeWidget(c);
    cabine_->setDirection(estreita ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // One column puts the mixer first; three keep the players either side of it, 32 : 31 : 32.
    static constexpr int kLarga[3] = {0, 1, 2};
    static constexpr int kEstreita[3] = {1, 0, 2};
    static constexpr int kPeso[3] = {32, 31, 32};
    for (int i : estreita ? kEstreita : kLarga)
        cabine_->addWidget(colunas_[i], estreita ? 0 : kPeso[i]);
}

void JanelaPrincipal::mostrarBarra(QWidget* barra) {
    delete barra_;
    barra_ = barra;
    static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, barra);
}

QColor JanelaPrincipal::corDasColunas() const {
    return QColor(QString::fromLatin1(cor::kPainel));
}

void JanelaPrincipal::mostrarSaida(const QString& texto) {
    pSaida_->setText(texto);
}

QWidget* JanelaPrincipal::montarTopo() {
    auto* topo = new QWidget(this);
    topo->setObjectName("topo");
    topo->setAttribute(Qt::WA_StyledBackground);
    // The brand and the pills, then the buttons: one row, or two in a narrow window.
    topo_ = new QBoxLayout(QBoxLayout::LeftToRight, topo);
    topo_->setContentsMargins(14, 8, 14, 8);
    topo_->setSpacing(8);
    auto* esquerda = new QWidget(topo);
    auto* h = new QHBoxLayout(esquerda);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);

    auto* marca = new QLabel(QStringLiteral("Zunda <b style=\"color:%1\">DJ</b> <small style=\"color:%2\">beta</small>")
                                 .arg(QString::fromLatin1(cor::kLaranja), QString::fromLatin1(cor::kApagado)),
                             esquerda);
    marca->setObjectName("marca");
    marca->setTextFormat(Qt::RichText);
    h->addWidget(marca);
    h->addSpacing(10);

    auto pilula = [&](const char* id, const QString& texto) {
        auto* p = rotulo(texto, "pil", esquerda, Quebra::nao);
        p->setObjectName(id);
        // As wide as its words, whatever they become.
        p->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        h->addWidget(p);
        return p;
    };
    pControladora_ = pilula("pControladora", QStringLiteral("controladora desligada"));
    pSaida_ = pilula("pSaida", QStringLiteral("Saída"));
    pilula("pBib", QStringLiteral("0 músicas"));
    h->addStretch(1);
    topo_->addWidget(esquerda, 1);

    auto* direita = new QWidget(topo);
    auto* b = new QHBoxLayout(direita);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(8);
    b->addWidget(botao("bImportar", QStringLiteral("+ Músicas"), direita));
    auto* bControladora = botao("bControladora", QStringLiteral("Controladora"), direita);
    auto* bSpotify = botao("bSpotify", QStringLiteral("Spotify"), direita);
    auto* bPendrive = botao("bPendrive", QStringLiteral("Exportar pendrive"), direita);
    adicionarClasse(bPendrive, "forte");
    b->addWidget(bControladora);
    b->addWidget(bSpotify);
    b->addWidget(bPendrive);
    topo_->addWidget(direita, 0, Qt::AlignRight);

    // A button opens its panel, or closes it when it is the one showing.
    auto alternar = [this](QFrame** painel) {
        return [this, painel] { mostrarPainel(painelAberto() == *painel ? nullptr : *painel); };
    };
    connect(bControladora, &QPushButton::clicked, this, alternar(&painelControladora_));
    connect(bSpotify, &QPushButton::clicked, this, alternar(&painelSpotify_));
    connect(bPendrive, &QPushButton::clicked, this, alternar(&painelPendrive_));
    return topo;
}

QWidget* JanelaPrincipal::montarOndas() {
    auto* ondas = new QWidget(this);
    ondas->setObjectName("ondas");
    auto* v = new QVBoxLayout(ondas);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(4);
    for (const char* id : {"onda1", "onda2"}) {
        auto* faixa = new QWidget(ondas);
        faixa->setObjectName(id);
        faixa->setAttribute(Qt::WA_StyledBackground);
        faixa->setFixedHeight(kAlturaDaFaixa);
        v->addWidget(faixa);
    }
    return ondas;
}

QWidget* JanelaPrincipal::montarCabine() {
    auto* cabine = new QWidget(this);
    cabine->setObjectName("cabine");
    auto* fora = new QHBoxLayout(cabine);
    fora->setContentsMargins(12, 12, 12, 12);
    auto* dentro = new QWidget(cabine);
    cabine_ = new QBoxLayout(QBoxLayout::LeftToRight, dentro);
    cabine_->setContentsMargins(0, 0, 0, 0);
    cabine_->setSpacing(14);
    colunas_[0] = coluna("cdj1", QStringLiteral("CDJ 1"), QStringLiteral("canal 1"), cor::kAzul, dentro, &cdj1_);
    colunas_[1] = coluna("djm", QStringLiteral("DJM"), QStringLiteral("mixer"), cor::kApagado, dentro, &djm_);
    colunas_[2] = coluna("cdj2", QStringLiteral("CDJ 2"), QStringLiteral("canal 2"), cor::kVermelho, dentro, &cdj2_);
    cabine_->addWidget(colunas_[0], 32);
    cabine_->addWidget(colunas_[1], 31);
    cabine_->addWidget(colunas_[2], 32);
    fora->addWidget(dentro, 1);
    return cabine;
}

QWidget* JanelaPrincipal::montarNavegador() {
    auto* nav = new QWidget(this);
    nav->setObjectName("browser");
    auto* v = new QVBoxLayout(nav);
    v->setContentsMargins(12, 6, 12, 12);
    v->setSpacing(6);

    auto* linha = new QHBoxLayout;
    linha->setSpacing(10);
    auto* aba = rotulo(QStringLiteral("Coleção"), "aba", nav, Quebra::nao);
    adicionarClasse(aba, "sel");
    linha->addWidget(aba);
    auto* bMix = botao("bMix", QStringLiteral("Combina com o que toca"), nav);
    bMix->setCheckable(true);
    linha->addWidget(bMix);
    auto* busca = new QLineEdit(nav);
    busca->setObjectName("busca");
    busca->setPlaceholderText(QStringLiteral("Buscar (nome, 8A, 126-130)"));
    busca->setToolTip(
        QStringLiteral("Cada palavra precisa bater: texto no título, artista, álbum ou gênero (sem "
                       "acentos ou maiúsculas), um tom em Camelot (8A) ou uma faixa de BPM (126-130)."));
    busca->setFixedWidth(260);
    linha->addWidget(busca);
    auto* dica = rotulo(QStringLiteral("Duplo clique carrega no CDJ parado; as teclas 1 e 2 carregam a selecionada "
                                       "(F1: todos os atalhos). Tom em Camelot e energia de 1 a 10 (Zunda Key). "
                                       "Mix: nota de 0 a 100 para tocar depois do que está no deck."),
                        "dica", nav);
    linha->addWidget(dica, 1);
    v->addLayout(linha);

    // The table (#lista) comes with the collection.
    lugarDaLista_ = new QWidget(nav);
    lugarDaLista_->setObjectName("lugarDaLista");
    v->addWidget(lugarDaLista_, 1);
    nav->setMinimumHeight(kAlturaMinimaDoNavegador);
    return nav;
}

QFrame* JanelaPrincipal::montarPainel(const char* id, const QString& titulo) {
    auto* p = new QFrame(centralWidget());
    p->setObjectName(id);
    adicionarClasse(p, "painel");
    auto* v = new QVBoxLayout(p);
    auto* cab = new QHBoxLayout;
    auto* t = new QLabel(QStringLiteral("<b>%1</b>").arg(titulo.toHtmlEscaped()), p);
    cab->addWidget(t, 1);
    auto* fechar = new QPushButton(QStringLiteral("×"), p);
    adicionarClasse(fechar, "fechar");
    fechar->setToolTip(QStringLiteral("Fechar"));
    connect(fechar, &QPushButton::clicked, this, [this, p] {
        p->hide();
        esc_->setEnabled(painelAberto() != nullptr);
    });
    cab->addWidget(fechar);
    v->addLayout(cab);
    v->addStretch(1);
    p->hide();
    return p;
}

PainelSpotify* JanelaPrincipal::instalarSpotify(spotify::Spotify& cliente, PainelSpotify::Ligacoes ligacoes) {
    if (!ligacoes.levarAoPendrive)
        ligacoes.levarAoPendrive = [this](const PlaylistParaOPendrive& p) { levarAoPendrive(p); };
    if (!ligacoes.abrirPainel) ligacoes.abrirPainel = [this] { mostrarPainel(painelSpotify_); };
    delete spotify_;
    spotify_ = new PainelSpotify(cliente, std::move(ligacoes), painelSpotify_);
    instalarNoPainel(painelSpotify_, spotify_);
    connect(this, &JanelaPrincipal::paineisTrocaram, spotify_, [p = spotify_] { p->pintarSpotify(); });
    return spotify_;
}

void JanelaPrincipal::instalarNoPainel(QFrame* painel, QWidget* conteudo) {
    auto* v = static_cast<QVBoxLayout*>(painel->layout());
    // The title stays; whatever was under it (the empty stretch) goes.
    while (v->count() > 1) {
        QLayoutItem* resto = v->takeAt(v->count() - 1);
        delete resto->widget();
        delete resto;
    }
    conteudo->setParent(painel);
    v->addWidget(conteudo, 1);
}

void JanelaPrincipal::instalarControladora(PainelControladora* painel) {
    instalarNoPainel(painelControladora_, painel);
    connect(this, &JanelaPrincipal::paineisTrocaram, painel, &PainelControladora::pintarControladora);
}

void JanelaPrincipal::levarAoPendrive(const PlaylistParaOPendrive& p) {
    selecao_.playlist = p.nome;
    selecao_.chaves.clear();
    for (const auto& f : p.faixas)
        selecao_.chaves.push_back(f->chave);
    Q_EMIT selecaoDeExportacaoMudou();
    mostrarPainel(painelPendrive_);
}

void JanelaPrincipal::usarColecaoToda() {
    selecao_ = {};
    Q_EMIT selecaoDeExportacaoMudou();
}

QFrame* JanelaPrincipal::painelAberto() const {
    for (QFrame* p : {painelControladora_, painelPendrive_, painelSpotify_}) {
        if (!p->isHidden()) return p;
    }
    return nullptr;
}

void JanelaPrincipal::posicionarPainel(QFrame* painel) {
    // 52 px below the top, 12 px from the right edge, 420 px wide (the whole
    // width but 24 px in a narrow window), at most the height less 64 px.
    const QRect area = centralWidget()->rect();
    const int altura = std::max(120, area.height() - 64);
    const int largura = estreita_ ? std::max(120, area.width() - 24) : 420;
    painel->setGeometry(area.width() - 12 - largura, 52, largura, altura);
}

void JanelaPrincipal::mostrarPainel(QFrame* painel) {
    for (QFrame* p : {painelControladora_, painelPendrive_, painelSpotify_}) {
        if (p != painel) p->hide();
    }
    if (painel) {
        posicionarPainel(painel);
        painel->show();
        painel->raise();
    }
    esc_->setEnabled(painel != nullptr);
    Q_EMIT paineisTrocaram();
    if (painel == painelSpotify_ && spotify_) spotify_->aoAbrir();
}

}  // namespace zunda::app
