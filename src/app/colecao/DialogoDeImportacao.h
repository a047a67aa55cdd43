#pragma once
// The chooser of "+ Músicas": music files and whole folders in one dialog.
// Qt's own dialog (not the desktop's, which picks files or folders, never
// both): a folder selected when "Importar" is pressed is taken as it is (the
// import walks it); a double click still opens it.
//
// Thread rules: UI thread only.

#include <QFileDialog>
#include <filesystem>
#include <vector>

namespace zunda::app {

class DialogoDeImportacao final : public QFileDialog {
    Q_OBJECT
public:
    DialogoDeImportacao(QWidget* pai, const QString& pasta);

    // What was chosen when the dialog closed by "Importar"; empty otherwise.
    const std::vector<std::filesystem::path>& escolhidos() const { return escolhidos_; }

    // Runs the dialog; the files and folders chosen, or none when cancelled.
    static std::vector<std::filesystem::path> escolher(QWidget* pai, const QString& pasta);

public Q_SLOTS:
    void accept() override;

private:
    std::vector<std::filesystem::path> escolhidos_;
};

}  // namespace zunda::app
