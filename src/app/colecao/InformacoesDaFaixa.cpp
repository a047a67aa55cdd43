#include "app/colecao/InformacoesDaFaixa.h"

#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <cmath>

#include "app/Estilo.h"
#include "app/colecao/ModeloDaColecao.h"

namespace zunda::app {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString numero(double v, int casas) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', casas);
}

QString formato(const library::Faixa& f) {
    QStringList partes;
    if (!f.formato.conteiner.empty()) partes << qs(f.formato.conteiner).toUpper();
    if (!f.formato.codec.empty() && f.formato.codec != f.formato.conteiner) partes << qs(f.formato.codec);
    if (f.sampleRate > 0) partes << numero(f.sampleRate / 1000.0, 1) + QStringLiteral(" kHz");
    if (f.formato.bits > 0) partes << QStringLiteral("%1 bits").arg(f.formato.bits);
    if (f.bitrate > 0) partes << QStringLiteral("%1 kbit/s").arg(f.bitrate);
    return partes.isEmpty() ? QStringLiteral("ainda não lido (a análise lê)") : partes.join(QStringLiteral(" · "));
}

QString grade(const library::Faixa& f) {
    if (!(f.bpm > 0)) return QStringLiteral("sem andamento");
    QString t = numero(f.bpm, 2) + QStringLiteral(" BPM · primeira batida em ") + numero(f.primeiroMs / 1000, 3) +
                QStringLiteral(" s · compasso 1 em ") + numero(f.compasso() / 1000, 3) + QStringLiteral(" s");
    if (f.tempoVaria) t += QStringLiteral(" · andamento varia (±%1 BPM)").arg(numero(f.variacaoBpm, 2));
    if (f.gradeTravada) {
        t += QStringLiteral(" · travada");
    } else if (f.gradeFixa) {
        t += QStringLiteral(" · acertada à mão");
    }
    return t;
}

QString noPendrive(const library::Faixa& f, const drive::ResumoPdb* pendrive) {
    if (!pendrive) return QStringLiteral("nenhum pendrive gravado nesta sessão");
    for (const drive::FaixaLida& l : pendrive->faixas) {
        if (l.title == f.titulo && l.fileSize == static_cast<std::uint32_t>(f.tamanho))
            return QStringLiteral("no último pendrive gravado, em ") + qs(l.filePath);
    }
    return QStringLiteral("não está no último pendrive gravado");
}

}  // namespace

std::vector<LinhaDeInformacao> informacoesDaFaixa(const library::Faixa& f, const drive::ResumoPdb* pendrive) {
    auto ou = [](const std::string& s) { return s.empty() ? QStringLiteral("—") : qs(s); };
    std::vector<LinhaDeInformacao> r = {
        {QStringLiteral("Título"), ou(f.titulo)},
        {QStringLiteral("Artista"), ou(f.artista)},
        {QStringLiteral("Álbum"), ou(f.album)},
        {QStringLiteral("Gênero"), ou(f.genero)},
        {QStringLiteral("Ano"), f.ano > 0 ? QString::number(f.ano) : QStringLiteral("—")},
        {QStringLiteral("Faixa nº"), f.numeroDaFaixa > 0 ? QString::number(f.numeroDaFaixa) : QStringLiteral("—")},
        {QStringLiteral("Arquivo"), qs(f.caminho) + (f.faltando ? QStringLiteral(" (não está mais lá)") : QString())},
        {QStringLiteral("Formato"), formato(f)},
        {QStringLiteral("Duração"), f.duracao > 0 ? ModeloDaColecao::mmss(f.duracao) : QStringLiteral("—")},
    };
    if (!f.pronta()) {
        r.push_back({QStringLiteral("Análise"), qs(f.estado)});
    } else {
        r.push_back({QStringLiteral("Análise"), QStringLiteral("analisada em %1 s").arg(numero(f.ms / 1000.0, 1))});
        r.push_back({QStringLiteral("Grade"), grade(f)});
        const library::Tom* tom = f.tomConhecido();
        r.push_back(
            {QStringLiteral("Tom"), tom ? qs(tom->camelot) + QStringLiteral(" · ") + qs(tom->nome) +
                                              QStringLiteral(" (confiança %1 %)").arg(std::lround(tom->confianca * 100))
                                        : QStringLiteral("não encontrado")});
        r.push_back({QStringLiteral("Energia"),
                     f.energia > 0 ? QStringLiteral("%1 de 10").arg(f.energia) : QStringLiteral("—")});
        r.push_back({QStringLiteral("Loudness"),
                     f.loudness ? numero(*f.loudness, 1) + QStringLiteral(" LUFS") : QStringLiteral("não medido")});
        r.push_back({QStringLiteral("Cues"),
                     QStringLiteral("%1 %2%3, %4 de memória")
                         .arg(f.hotCues.size())
                         .arg(f.hotCues.size() == 1 ? QStringLiteral("hot cue") : QStringLiteral("hot cues"))
                         .arg(f.cuesAuto.value_or(false) ? QStringLiteral(" da análise") : QStringLiteral(" à mão"))
                         .arg(f.memoria.size())});
    }
    r.push_back({QStringLiteral("Pendrive"), noPendrive(f, pendrive)});
    return r;
}

PainelDeInformacoes::PainelDeInformacoes(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("informacoes"));
    setWindowTitle(QStringLiteral("Informações da faixa"));
    setModal(false);
    // A window of its own: the main window's style sheet does not reach it.
    setStyleSheet(QStringLiteral("QDialog#informacoes { background: %1; } QLabel { color: %2; } "
                                 "QLabel[classe=\"rotulo\"] { color: %3; }")
                      .arg(QString::fromLatin1(cor::kPainel), QString::fromLatin1(cor::kTexto),
                           QString::fromLatin1(cor::kApagado)));
    campos_ = new QFormLayout(this);
    campos_->setLabelAlignment(Qt::AlignRight);
    resize(560, 420);
}

void PainelDeInformacoes::mostrar(const library::Faixa& f, const drive::ResumoPdb* pendrive) {
    linhas_ = informacoesDaFaixa(f, pendrive);
    while (campos_->rowCount() > 0)
        campos_->removeRow(0);
    for (const LinhaDeInformacao& l : linhas_) {
        auto* valor = new QLabel(l.valor, this);
        valor->setWordWrap(true);
        valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* rotulo = new QLabel(l.rotulo, this);
        rotulo->setProperty("classe", QStringLiteral("rotulo"));
        campos_->addRow(rotulo, valor);
    }
    setWindowTitle(QStringLiteral("Informações · ") + qs(f.titulo));
    show();
    raise();
}

QString PainelDeInformacoes::valor(const QString& rotulo) const {
    for (const LinhaDeInformacao& l : linhas_)
        if (l.rotulo == rotulo) return l.valor;
    return {};
}

}  // namespace zunda::app
