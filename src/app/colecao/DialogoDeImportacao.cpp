#include "app/colecao/DialogoDeImportacao.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

namespace zunda::app {

namespace {

// What the chooser shows: the extensions the collection takes, and the
// playlists and libraries the import reads as what they are.
const char* const kFiltros =
    "Música e listas (*.mp3 *.wav *.aif *.aiff *.m4a *.aac *.flac *.ogg *.m3u8 *.m3u *.xml);;"
    "Música (*.mp3 *.wav *.aif *.aiff *.m4a *.aac *.flac *.ogg)";

}  // namespace

DialogoDeImportacao::DialogoDeImportacao(QWidget* pai, const QString& pasta)
    : QFileDialog(pai, QStringLiteral("Escolha músicas ou pastas"), pasta, QString::fromUtf8(kFiltros)) {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, QStringLiteral("Importar"));
    setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    setLabelText(QFileDialog::LookIn, QStringLiteral("Procurar em:"));
    setLabelText(QFileDialog::FileName, QStringLiteral("Nome:"));
    setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    // Qt's dialog leaves a selected folder out of the name field (so "Importar"
    // would open it): the field gets every selected name, folders included.
    auto* vista = findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* nome = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (vista && nome && vista->selectionModel()) {
        connect(vista->selectionModel(), &QItemSelectionModel::selectionChanged, this, [vista, nome] {
            QStringList nomes;
            bool comPasta = false;
            for (const QModelIndex& i : vista->selectionModel()->selectedRows()) {
                comPasta = comPasta || QFileInfo(i.data(QFileSystemModel::FilePathRole).toString()).isDir();
                nomes << i.data().toString();
            }
            if (!comPasta) return;
            if (nomes.size() > 1) {
                for (QString& n : nomes)
                    n = QLatin1Char('"') + n + QLatin1Char('"');
            }
            nome->setText(nomes.join(QLatin1Char(' ')));
        });
    }
    // Qt names the button "Open" while a folder is selected; here it imports it.
    auto* botoes = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* importar = botoes ? botoes->button(QDialogButtonBox::Open) : nullptr;
    if (nome && importar) {
        connect(nome, &QLineEdit::textChanged, importar, [importar] { importar->setText(QStringLiteral("Importar")); });
    }
}

void DialogoDeImportacao::accept() {
    std::vector<std::filesystem::path> caminhos;
    bool pasta = false;
    for (const QString& s : selectedFiles()) {
        const QFileInfo i(s);
        if (!i.exists()) {
            QFileDialog::accept();  // the dialog says what is wrong with a typed name
            return;
        }
        pasta = pasta || i.isDir();
        caminhos.emplace_back(s.toStdString());
    }
    if (caminhos.empty()) {
        QFileDialog::accept();
        return;
    }
    escolhidos_ = std::move(caminhos);
    // The dialog would open a folder instead of closing: close it here.
    if (pasta) {
        done(QDialog::Accepted);
    } else {
        QFileDialog::accept();
    }
}

std::vector<std::filesystem::path> DialogoDeImportacao::escolher(QWidget* pai, const QString& pasta) {
    DialogoDeImportacao d(pai, pasta);
    if (d.exec() != QDialog::Accepted) return {};
    return d.escolhidos();
}

}  // namespace zunda::app
