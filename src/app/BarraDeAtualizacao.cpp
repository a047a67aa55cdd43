#include "app/BarraDeAtualizacao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "app/JanelaPrincipal.h"

namespace zunda::app {

BarraDeAtualizacao::BarraDeAtualizacao(atualizacao::Atualizador& atualizador, const QString& versao, QWidget* pai)
    : QFrame(pai), atualizador_(atualizador) {
    setObjectName("atualizar");
    adicionarClasse(this, "atualizar");
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 6, 14, 6);
    h->setSpacing(8);
    // Plain text: the version comes from the server.
    texto_ = new QLabel(QStringLiteral("Zunda DJ %1 disponível.").arg(versao), this);
    texto_->setTextFormat(Qt::PlainText);
    h->addWidget(texto_, 1);
    agora_ = new QPushButton(QStringLiteral("Atualizar agora"), this);
    adicionarClasse(agora_, "forte");
    depois_ = new QPushButton(QStringLiteral("Depois"), this);
    adicionarClasse(depois_, "depois");
    for (QPushButton* b : {agora_, depois_}) {
        b->setCursor(Qt::PointingHandCursor);
        h->addWidget(b);
    }
    connect(depois_, &QPushButton::clicked, this, &QObject::deleteLater);
    connect(agora_, &QPushButton::clicked, this, [this] { atualizar(); });
}

void BarraDeAtualizacao::atualizar() {
    texto_->setText(QStringLiteral("Baixando a atualização..."));
    agora_->hide();
    depois_->hide();
    atualizador_.atualizar([barra = QPointer<BarraDeAtualizacao>(this)](const std::string& motivo) {
        if (!barra) return;
        barra->setToolTip(QStringLiteral("A atualização não foi instalada: %1. O Zunda DJ tenta de novo na próxima "
                                         "vez que abrir.")
                              .arg(QString::fromStdString(motivo)));
    });
}

void procurarAtualizacao(atualizacao::Atualizador& atualizador, JanelaPrincipal& janela) {
    // This version got this far: the one kept for the way back may go.
    atualizador.confirmarInicio();
    atualizador.procurar([&atualizador, janela = QPointer<JanelaPrincipal>(&janela)](const auto& oferta) {
        if (!janela) return;
        janela->mostrarBarra(new BarraDeAtualizacao(atualizador, QString::fromStdString(oferta.versao)));
    });
}

}  // namespace zunda::app
