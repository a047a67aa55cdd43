#include "app/colecao/BuscaDaColecao.h"

#include <QRegularExpression>
#include <algorithm>

namespace zunda::app {

namespace {

// Two decimals, as the records keep them.
constexpr double kFolgaDoBpm = 0.005;

}  // namespace

QString BuscaDaColecao::dobrar(const QString& s) {
    const QString decomposto = s.normalized(QString::NormalizationForm_KD);
    QString r;
    r.reserve(decomposto.size());
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing) r.append(c.toLower());
    return r;
}

std::string BuscaDaColecao::fonteDaBusca(const library::Faixa& f) {
    return f.titulo + "\n" + f.artista + "\n" + f.album + "\n" + f.genero;
}

BuscaDaColecao::BuscaDaColecao(const QString& texto) {
    static const QRegularExpression faixa(QStringLiteral("^(\\d{1,3}(?:[.,]\\d+)?)-(\\d{1,3}(?:[.,]\\d+)?)$"));
    static const QRegularExpression tom(QStringLiteral("^0?(1[0-2]|[1-9])([ab])$"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString& pedaco : texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (const auto m = faixa.match(pedaco); m.hasMatch()) {
            auto numero = [](QString v) { return v.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
            const double a = numero(m.captured(1));
            const double b = numero(m.captured(2));
            faixas_.push_back({std::min(a, b), std::max(a, b)});
        } else if (const auto t = tom.match(pedaco); t.hasMatch()) {
            tons_.push_back(t.captured(1) + t.captured(2).toUpper());
        } else {
            textos_.push_back(dobrar(pedaco));
        }
    }
}

bool BuscaDaColecao::aceita(const library::Faixa& f, const QString& palheiro) const {
    for (const QString& t : textos_)
        if (!palheiro.contains(t)) return false;
    for (const Faixa& r : faixas_)
        if (!(f.bpm > 0) || f.bpm < r.de - kFolgaDoBpm || f.bpm > r.ate + kFolgaDoBpm) return false;
    if (!tons_.empty()) {
        // The key the list shows.
        const QString camelot = f.tom ? QString::fromStdString(f.tom->camelot).toUpper() : QString();
        for (const QString& t : tons_)
            if (camelot != t) return false;
    }
    return true;
}

}  // namespace zunda::app
