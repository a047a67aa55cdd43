#include "app/colecao/DelegadoDaColecao.h"

#include <QPainter>
#include <QPainterPath>

#include "app/Estilo.h"
#include "app/colecao/ModeloDaColecao.h"

namespace zunda::app {

namespace {

using M = ModeloDaColecao;

constexpr int kMargem = 8;
constexpr int kLarguraDoBotao = 28;
constexpr int kAlturaDoBotao = 24;
constexpr int kEntreBotoes = 4;
const QColor kRecusada(0x6b, 0x1d, 0x22);
const QColor kSelecionada(0x1d, 0x2a, 0x44);
const QColor kSobOPonteiro(0x17, 0x1a, 0x20);
const QColor kEscuro(0x0a, 0x0b, 0x0d);

QColor qcor(const char* hex) {
    return QColor(QString::fromLatin1(hex));
}

// A rounded badge with its text centred; returns its right edge.
int selo(QPainter& p, QRect caixa, const QString& texto, const QColor& fundo, const QColor& tinta, const QFont& f,
         const QColor* contorno = nullptr) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(contorno ? QPen(*contorno, 2) : Qt::NoPen);
    p.setBrush(fundo);
    p.drawRoundedRect(QRectF(caixa).adjusted(1, 1, -1, -1), 4, 4);
    p.setFont(f);
    p.setPen(tinta);
    p.drawText(caixa, Qt::AlignCenter, texto);
    p.restore();
    return caixa.right();
}

void texto(QPainter& p, const QRect& onde, const QString& t, const QColor& c, const QFont& f,
           Qt::Alignment a = Qt::AlignLeft) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(onde, a | Qt::AlignVCenter, QFontMetrics(f).elidedText(t, Qt::ElideRight, onde.width()));
}

}  // namespace

QRect DelegadoDaColecao::botaoDaCarga(const QRect& celula, Botao qual) {
    const int x = qual == botaoTirar
                      ? celula.right() - kMargem - kAlturaDoBotao + 1
                      : celula.left() + kMargem + static_cast<int>(qual) * (kLarguraDoBotao + kEntreBotoes);
    const int y = celula.top() + (celula.height() - kAlturaDoBotao) / 2;
    return {x, y, qual == botaoTirar ? kAlturaDoBotao : kLarguraDoBotao, kAlturaDoBotao};
}

QRect DelegadoDaColecao::alvoDaCarga(const QRect& celula, Botao qual) {
    const QRect b = botaoDaCarga(celula, qual);
    return {b.left() - kEntreBotoes / 2, celula.top(), b.width() + kEntreBotoes, celula.height()};
}

QSize DelegadoDaColecao::sizeHint(const QStyleOptionViewItem& opcao, const QModelIndex& indice) const {
    QSize s = QStyledItemDelegate::sizeHint(opcao, indice);
    s.setHeight(kAlturaDaLinha);
    return s;
}

void DelegadoDaColecao::paint(QPainter* pp, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const {
    QPainter& p = *pp;
    const QRect r = opcao.rect;
    const QFont base = opcao.font;
    QFont pequena = base;
    pequena.setPixelSize(11);
    QFont negrito = base;
    negrito.setBold(true);
    const QColor claro = qcor(cor::kTexto);
    const QColor apagado = qcor(cor::kApagado);

    p.save();
    if (indice.data(M::papelVazia).toBool()) {
        texto(p, r, indice.data().toString(), apagado, base, Qt::AlignHCenter);
        p.restore();
        return;
    }
    if (indice.row() == linhaRecusada && piscaAcesa) {
        p.fillRect(r, kRecusada);
    } else if (indice.data(M::papelSelecionada).toBool()) {
        p.fillRect(r, kSelecionada);
    } else if (indice.row() == linhaSobOPonteiro) {
        p.fillRect(r, kSobOPonteiro);
    }
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), qcor(cor::kLinha));
    const QRect dentro = r.adjusted(kMargem, 0, -kMargem, 0);

    switch (indice.column()) {
        case M::cNumero: {
            // The DJ's colour: a bar along the row's left edge.
            const QVariant corDaFaixa = indice.data(M::papelCor);
            if (corDaFaixa.isValid())
                p.fillRect(QRect(r.left(), r.top() + 2, 4, r.height() - 4), corDaFaixa.value<QColor>());
            texto(p, dentro, indice.data().toString(), apagado, base);
            break;
        }
        case M::cTitulo: {
            int x = dentro.left();
            const int decks = indice.data(M::papelDecks).toInt();
            QFont numero = pequena;
            numero.setBold(true);
            for (int d = 0; d < 2; ++d) {
                if (!(decks & (1 << d))) continue;
                const QRect caixa(x, r.top() + (r.height() - 16) / 2, 18, 16);
                selo(p, caixa, QString::number(d + 1), qcor(d == 0 ? cor::kAzul : cor::kVermelho), Qt::white, numero);
                x += 22;
            }
            QFont titulo = base;
            titulo.setWeight(QFont::DemiBold);
            // The rating, as stars at the cell's right end.
            const int nota = indice.data(M::papelNota).toInt();
            int direita = dentro.right();
            const QString estrelas(nota, QChar(0x2605));
            const int largura = QFontMetrics(pequena).horizontalAdvance(estrelas) + 4;
            // In a narrow cell the title goes first.
            if (nota > 0 && direita - x >= largura + 80) {
                p.setFont(pequena);
                p.setPen(qcor(cor::kLaranja));
                p.drawText(QRect(direita - largura, r.top(), largura, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                           estrelas);
                direita -= largura + 6;
            }
            texto(p, QRect(x, r.top(), direita - x, r.height()), indice.data().toString(), claro, titulo);
            break;
        }
        case M::cArtista:
        case M::cTempo:
        case M::cBpm:
        case M::cCues: {
            const bool numero = indice.column() != M::cArtista;
            texto(p, dentro, indice.data().toString(), claro, base, numero ? Qt::AlignRight : Qt::AlignLeft);
            break;
        }
        case M::cTom: {
            const QString camelot = indice.data(M::papelCamelot).toString();
            int x = dentro.left();
            if (!camelot.isEmpty()) {
                QFont f = pequena;
                f.setBold(true);
                const int largura = QFontMetrics(f).horizontalAdvance(camelot) + 12;
                const QColor verde = qcor(cor::kVerde);
                const bool casa = indice.data(M::papelCasa).toBool();
                x = selo(p, QRect(x, r.top() + (r.height() - 18) / 2, largura, 18), camelot, M::corDoTom(camelot),
                         kEscuro, f, casa ? &verde : nullptr) +
                    6;
            }
            texto(p, QRect(x, r.top(), dentro.right() - x, r.height()), indice.data(M::papelNomeDoTom).toString(),
                  apagado, pequena);
            break;
        }
        case M::cEnergia: {
            const int e = indice.data(M::papelEnergia).toInt();
            if (e > 0) {
                QFont f = pequena;
                f.setBold(true);
                selo(p, QRect(dentro.left(), r.top() + (r.height() - 18) / 2, 24, 18), QString::number(e),
                     M::corEnergia(e), kEscuro, f);
            }
            break;
        }
        case M::cMix: {
            const QVariant nota = indice.data(M::papelMix);
            if (nota.isValid()) texto(p, dentro, nota.toString(), qcor(cor::kLaranja), negrito, Qt::AlignRight);
            break;
        }
        case M::cAnalise: {
            const bool ok = indice.data(M::papelPronta).toBool();
            texto(p, dentro, indice.data().toString(), ok ? qcor(cor::kVerde) : apagado, pequena);
            break;
        }
        case M::cCarregar: {
            const QString rotulos[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("×")};
            const QColor tintas[] = {qcor(cor::kAzul), qcor(cor::kVermelho), apagado};
            QFont f = pequena;
            f.setBold(true);
            for (int b = 0; b < kBotoes; ++b) {
                const QColor fundo = qcor(cor::kLinha);
                selo(p, botaoDaCarga(r, static_cast<Botao>(b)), rotulos[b], fundo, tintas[b], f);
            }
            // A thin rule keeps "×" apart from the load buttons.
            const int x = botaoDaCarga(r, botaoTirar).left() - 8;
            p.fillRect(QRect(x, r.top() + 6, 1, r.height() - 12), qcor(cor::kLinha));
            break;
        }
        default:
            break;
    }
    p.restore();
}

}  // namespace zunda::app
