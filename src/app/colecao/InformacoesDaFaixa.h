#pragma once
// A track's details as the DJ reads them: tags, the file and its format, the
// analysis (tempo and grid, key, energy, loudness, cues) and where the track
// is on the stick written last in this session. The lines are made here,
// without widgets; PainelDeInformacoes shows them.
//
// Thread rules: UI thread only.

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "drive/Pdb.h"
#include "library/Faixa.h"

class QFormLayout;

namespace zunda::app {

struct LinhaDeInformacao {
    QString rotulo;
    QString valor;
};

// `pendrive`: the stick's database as the last export read it back, or null.
std::vector<LinhaDeInformacao> informacoesDaFaixa(const library::Faixa& f, const drive::ResumoPdb* pendrive);

// The window of the details (#informacoes), not modal: it stays open beside
// the list and shows whichever track it is given.
class PainelDeInformacoes final : public QDialog {
    Q_OBJECT
public:
    explicit PainelDeInformacoes(QWidget* pai = nullptr);

    void mostrar(const library::Faixa& f, const drive::ResumoPdb* pendrive);
    // The value shown for a label ("" when that line is not there).
    QString valor(const QString& rotulo) const;

private:
    QFormLayout* campos_ = nullptr;
    std::vector<LinhaDeInformacao> linhas_;
};

}  // namespace zunda::app
