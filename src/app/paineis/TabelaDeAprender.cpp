#include "app/paineis/TabelaDeAprender.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/Estilo.h"
#include "controller/TextosDoPainel.h"

namespace zunda::app {

namespace {

constexpr int kAlturaDaLinha = 24;
constexpr int kLarguraDoBotao = 74;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The button of the last column, drawn: one widget per row is not needed for
// something this plain.
class DelegadoDoBotao final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        if (i.column() != ModeloDeAprender::kBotao) return QStyledItemDelegate::paint(p, o, i);
        const bool armada = i.data(Qt::UserRole).toBool();
        const QRectF r = QRectF(o.rect).adjusted(3, 3, -3, -3);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QColor(armada ? cor::kLaranja : cor::kLinha));
        p->setBrush(QColor(armada ? cor::kLaranja : cor::kLinha));
        p->drawRoundedRect(r, 4, 4);
        p->setPen(QColor(armada ? cor::kFundo : cor::kTexto));
        p->drawText(r, Qt::AlignCenter, i.data().toString());
        p->restore();
    }
};

}  // namespace

ModeloDeAprender::ModeloDeAprender(QObject* pai) : QAbstractTableModel(pai) {
    mostrar(nullptr, {});
}

int ModeloDeAprender::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(controller::ACOES.size());
}

int ModeloDeAprender::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : kColunas;
}

QVariant ModeloDeAprender::data(const QModelIndex& i, int papel) const {
    if (!i.isValid() || i.row() >= rowCount()) return {};
    const controller::AcaoAprendivel& a = acao(i.row());
    if (papel == Qt::UserRole) return q(a.id) == armada_;
    if (papel == Qt::ForegroundRole && i.column() == kLigacao) return QColor(cor::kApagado);
    if (papel != Qt::DisplayRole) return {};
    switch (i.column()) {
        case kNome:
            return q(a.nome);
        case kLigacao:
            return ligacoes_.value(i.row());
        default:
            return QStringLiteral("aprender");
    }
}

void ModeloDeAprender::mostrar(const controller::Mapa* mapa, const QString& armada) {
    QStringList ligacoes;
    for (const controller::AcaoAprendivel& a : controller::ACOES)
        ligacoes << q(controller::textoDaLigacao(mapa, a.id));
    if (ligacoes == ligacoes_ && armada == armada_) return;
    ligacoes_ = ligacoes;
    armada_ = armada;
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kColunas - 1));
}

int ModeloDeAprender::linhaDe(const std::string& id) const {
    for (std::size_t i = 0; i < controller::ACOES.size(); ++i) {
        if (controller::ACOES[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

TabelaDeAprender::TabelaDeAprender(QWidget* pai) : QTableView(pai) {
    setObjectName("aprender");
    setModel(&modelo_);
    setItemDelegate(new DelegadoDoBotao(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kAlturaDaLinha);
    horizontalHeader()->setSectionResizeMode(ModeloDeAprender::kNome, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(ModeloDeAprender::kLigacao, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(ModeloDeAprender::kBotao, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(ModeloDeAprender::kBotao, kLarguraDoBotao);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row shows: the side panel scrolls, not the table.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(modelo_.rowCount() * kAlturaDaLinha + 2 * frameWidth());
    // As wide as the panel gives, whatever the columns would like.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == ModeloDeAprender::kBotao) Q_EMIT aprender(i.row());
    });
}

QRect TabelaDeAprender::botao(int linha) const {
    return visualRect(modelo_.index(linha, ModeloDeAprender::kBotao));
}

}  // namespace zunda::app
