#include "app/colecao/BarraDaGrade.h"

#include <QGridLayout>
#include <QPushButton>

namespace zunda::app {

namespace {

// Hit targets stay at least this big (logical pixels).
constexpr int kAlvo = 24;

}  // namespace

BarraDaGrade::BarraDaGrade(FerramentasDaGrade& ferramentas, CarregadorDeFaixas& carregador,
                           library::Biblioteca& biblioteca, int n, QWidget* pai)
    : QWidget(pai), ferramentas_(ferramentas), carregador_(carregador), biblioteca_(biblioteca), n_(n) {
    setObjectName(QStringLiteral("grade%1").arg(n));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 2, 0, 2);
    g->setSpacing(3);
    const QString ms = QString::number(FerramentasDaGrade::kAjusteMs, 'f', 0);
    auto* tap = botao("tap", QStringLiteral("TAP"),
                      QStringLiteral("Tap tempo: toque no ritmo da música, quatro vezes ou mais"), 0, 0);
    auto* dobrar = botao("dobrar", QStringLiteral("×2"), QStringLiteral("Dobrar o andamento da grade"), 0, 1);
    auto* metade = botao("metade", QStringLiteral("÷2"), QStringLiteral("Metade do andamento da grade"), 0, 2);
    trava_ = botao("trava", QStringLiteral("TRAVA"), QStringLiteral("Travar a grade contra mudanças"), 0, 3);
    trava_->setCheckable(true);
    auto* antes = botao("compassoAntes", QStringLiteral("◀ 1"), QStringLiteral("Compasso 1 uma batida antes"), 1, 0);
    auto* depois = botao("compassoDepois", QStringLiteral("1 ▶"), QStringLiteral("Compasso 1 uma batida depois"), 1, 1);
    auto* cedo =
        botao("ajusteAntes", QStringLiteral("−%1").arg(ms), QStringLiteral("Grade inteira %1 ms antes").arg(ms), 1, 2);
    auto* tarde = botao("ajusteDepois", QStringLiteral("+%1").arg(ms),
                        QStringLiteral("Grade inteira %1 ms depois").arg(ms), 1, 3);
    edicoes_ = {tap, dobrar, metade, antes, depois, cedo, tarde};

    connect(tap, &QPushButton::pressed, this, [this] { ferramentas_.tap(n_); });  // on the press: in time
    connect(dobrar, &QPushButton::clicked, this, [this] { ferramentas_.dobrar(n_); });
    connect(metade, &QPushButton::clicked, this, [this] { ferramentas_.metade(n_); });
    connect(antes, &QPushButton::clicked, this, [this] { ferramentas_.moverCompasso(n_, -1); });
    connect(depois, &QPushButton::clicked, this, [this] { ferramentas_.moverCompasso(n_, 1); });
    connect(cedo, &QPushButton::clicked, this, [this] { ferramentas_.ajustar(n_, -FerramentasDaGrade::kAjusteMs); });
    connect(tarde, &QPushButton::clicked, this, [this] { ferramentas_.ajustar(n_, FerramentasDaGrade::kAjusteMs); });
    connect(trava_, &QPushButton::clicked, this, [this] {
        ferramentas_.alternarTrava(n_);
        atualizar();  // the check follows the record, not the click
    });

    carregou_ = carregador_.on("carregou", [this] { atualizar(); });
    ondas_ = carregador_.on("ondas", [this] { atualizar(); });
    mudou_ = biblioteca_.on("mudou", [this] { atualizar(); });
    atualizar();
}

BarraDaGrade::~BarraDaGrade() {
    carregador_.off(carregou_);
    carregador_.off(ondas_);
    biblioteca_.off(mudou_);
}

QPushButton* BarraDaGrade::botao(const char* id, const QString& texto, const QString& dica, int linha, int coluna) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(id) + QString::number(n_));
    b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(kAlvo + 10, kAlvo);
    b->setProperty("classe", QStringLiteral("grade"));
    static_cast<QGridLayout*>(layout())->addWidget(b, linha, coluna);
    return b;
}

void BarraDaGrade::atualizar() {
    const auto f = carregador_.naMesa(n_);
    const bool pronta = f && f->pronta();
    const bool travada = pronta && f->gradeTravada;
    trava_->setEnabled(pronta);
    trava_->setChecked(travada);
    for (QPushButton* b : edicoes_)
        b->setEnabled(pronta && !travada);
}

}  // namespace zunda::app
