#include "app/teclado/AjudaDoTeclado.h"

#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <string_view>

#include "app/Estilo.h"
#include "app/teclado/TecladoDaCabine.h"

namespace zunda::app {

namespace {

constexpr int kLargura = 760;

QString nomeDaTecla(const QKeySequence& k) {
    return k.isEmpty() ? QStringLiteral("—") : k.toString(QKeySequence::NativeText);
}

bool soModificador(int k) {
    return k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta || k == Qt::Key_AltGr ||
           k == Qt::Key_unknown;
}

}  // namespace

AjudaDoTeclado::AjudaDoTeclado(MapaDeTeclas& mapa, TecladoDaCabine& teclado, QWidget* pai)
    : QFrame(pai), mapa_(mapa), teclado_(teclado) {
    setObjectName(QStringLiteral("ajuda"));
    adicionarClasse(this, "painel");
    auto* v = new QVBoxLayout(this);
    auto* cab = new QHBoxLayout;
    cab->addWidget(new QLabel(QStringLiteral("<b>Atalhos do teclado</b>"), this), 1);
    auto* fechar = new QPushButton(QStringLiteral("×"), this);
    adicionarClasse(fechar, "fechar");
    fechar->setToolTip(QStringLiteral("Fechar (Esc)"));
    connect(fechar, &QPushButton::clicked, this, &QWidget::hide);
    cab->addWidget(fechar);
    v->addLayout(cab);
    auto* dica = new QLabel(QStringLiteral("As teclas tocam a cabine de qualquer lugar da janela, menos enquanto você "
                                           "digita na busca. Clique numa tecla para trocá-la."),
                            this);
    dica->setWordWrap(true);
    adicionarClasse(dica, "dica");
    v->addWidget(dica);

    tabela_ = new QTableWidget(this);
    tabela_->setObjectName(QStringLiteral("tabelaDeTeclas"));
    tabela_->setColumnCount(3);
    tabela_->setHorizontalHeaderLabels({QStringLiteral("Onde"), QStringLiteral("Ação"), QStringLiteral("Tecla")});
    tabela_->verticalHeader()->hide();
    tabela_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tabela_->setShowGrid(false);
    tabela_->verticalHeader()->setDefaultSectionSize(26);
    tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tabela_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tabela_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    tabela_->installEventFilter(this);
    connect(tabela_, &QTableWidget::cellClicked, this, [this](int linha, int coluna) {
        if (coluna == kColunaDaTecla) capturar(linha);
    });
    v->addWidget(tabela_, 1);

    auto* rodape = new QHBoxLayout;
    emDeckTocando_ = new QCheckBox(QStringLiteral("Carregar em deck tocando"), this);
    emDeckTocando_->setObjectName(QStringLiteral("emDeckTocando"));
    emDeckTocando_->setToolTip(QStringLiteral("Desligado, um deck que toca recusa outra música (Shift+clique força)"));
    connect(emDeckTocando_, &QCheckBox::toggled, this, [this] {
        if (aoMudar) aoMudar();
    });
    rodape->addWidget(emDeckTocando_, 1);
    auto* padroes = new QPushButton(QStringLiteral("Voltar às teclas de fábrica"), this);
    padroes->setObjectName(QStringLiteral("teclasDeFabrica"));
    connect(padroes, &QPushButton::clicked, this, [this] {
        mapa_.restaurar();
        preencher();
        if (aoMudar) aoMudar();
    });
    rodape->addWidget(padroes);
    v->addLayout(rodape);
    preencher();
    hide();
}

void AjudaDoTeclado::preencher() {
    const auto acoes = MapaDeTeclas::acoes();
    tabela_->setRowCount(static_cast<int>(acoes.size()));
    QFont negrito = tabela_->font();
    negrito.setBold(true);
    for (int i = 0; i < static_cast<int>(acoes.size()); ++i) {
        const AcaoDeTecla& a = acoes[static_cast<std::size_t>(i)];
        auto item = [](const QString& t) { return new QTableWidgetItem(t); };
        // The group named once, at its first row: the eye finds where each starts.
        const bool primeira = i == 0 || std::string_view(acoes[static_cast<std::size_t>(i - 1)].grupo) != a.grupo;
        auto* grupo = item(primeira ? QString::fromUtf8(a.grupo) : QString());
        grupo->setForeground(QColor(0x7b, 0x83, 0x90));
        tabela_->setItem(i, 0, grupo);
        tabela_->setItem(i, 1, item(QString::fromUtf8(a.descricao)));
        auto* tecla = item(nomeDaTecla(mapa_.teclaDe(a.id)));
        tecla->setToolTip(QStringLiteral("Clique e aperte a nova tecla"));
        // The key stands out from its description, as on a key cap.
        tecla->setFont(negrito);
        tecla->setForeground(QColor(0xff, 0x9a, 0x4d));
        tabela_->setItem(i, kColunaDaTecla, tecla);
    }
}

void AjudaDoTeclado::mostrar() {
    encerrarCaptura();
    preencher();
    resizeEvent(nullptr);
    show();
    raise();
    tabela_->setFocus();
}

void AjudaDoTeclado::resizeEvent(QResizeEvent* e) {
    if (e) QFrame::resizeEvent(e);
    if (!parentWidget()) return;
    // Centred, never wider or taller than the window leaves.
    const QRect area = parentWidget()->rect();
    const int largura = std::min(kLargura, area.width() - 24);
    const int altura = std::max(200, area.height() - 80);
    const QRect alvo((area.width() - largura) / 2, 52, largura, altura);
    if (geometry() != alvo) setGeometry(alvo);
}

void AjudaDoTeclado::capturar(int linha) {
    if (linha < 0 || linha >= tabela_->rowCount()) return;
    encerrarCaptura();
    capturando_ = linha;
    teclado_.suspender(true);
    tabela_->item(linha, kColunaDaTecla)->setText(QStringLiteral("aperte a tecla… (Esc cancela, ⌫ tira)"));
    tabela_->selectRow(linha);
    tabela_->setFocus();
}

void AjudaDoTeclado::encerrarCaptura() {
    if (capturando_ < 0) return;
    capturando_ = -1;
    teclado_.suspender(false);
    preencher();
}

bool AjudaDoTeclado::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo != tabela_ || e->type() != QEvent::KeyPress) return QFrame::eventFilter(alvo, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (capturando_ < 0) {
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            capturar(tabela_->currentRow());
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        return false;
    }
    if (soModificador(k->key())) return true;
    const std::string id = MapaDeTeclas::acoes()[static_cast<std::size_t>(capturando_)].id;
    if (k->key() == Qt::Key_Escape) {
        encerrarCaptura();
        return true;
    }
    mapa_.definir(id, k->key() == Qt::Key_Backspace ? QKeySequence() : QKeySequence(k->keyCombination()));
    encerrarCaptura();
    if (aoMudar) aoMudar();
    return true;
}

}  // namespace zunda::app
