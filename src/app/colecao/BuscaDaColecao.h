#pragma once
// What the browser's search box asks for. The text is cut at blanks and every
// piece must match:
// - "126-130" (two tempi with a hyphen, decimals allowed): the BPM in that
//   range, ends included, either way round;
// - "8A", "12b", "08A": the Camelot key, exactly;
// - anything else: found in the title, artist, album or genre, without regard
//   to case or accents ("sao" finds "São").
//
// Thread rules: a plain value; UI thread (Qt's text functions).

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "library/Faixa.h"

namespace zunda::app {

class BuscaDaColecao {
public:
    BuscaDaColecao() = default;
    explicit BuscaDaColecao(const QString& texto);

    bool vazia() const { return textos_.empty() && faixas_.empty() && tons_.empty(); }
    // `palheiro` is textoDeBusca(f), kept by the caller between searches.
    bool aceita(const library::Faixa& f, const QString& palheiro) const;

    // Title, artist, album and genre folded as the search compares them.
    static QString textoDeBusca(const library::Faixa& f) { return dobrar(QString::fromStdString(fonteDaBusca(f))); }
    // The same fields before folding: a caller keeping textoDeBusca folds again only when this changed.
    static std::string fonteDaBusca(const library::Faixa& f);
    // Lower case without accents.
    static QString dobrar(const QString& s);

private:
    struct Faixa {
        double de = 0, ate = 0;
    };
    std::vector<QString> textos_;
    std::vector<Faixa> faixas_;
    std::vector<QString> tons_;  // "8A", upper case, no leading zero
};

}  // namespace zunda::app
