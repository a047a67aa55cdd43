#pragma once
// The drive export panel (#painelPendrive): what goes to the drive (#pdEscolha:
// the whole collection's analysed tracks, all the collection's playlists as
// their tree, or the folders and playlists checked in #pdListas, each with the
// folders above it; or one Spotify playlist's tracks, in #pdResumo with "usar
// a coleção toda"), the
// playlist's name (#pdPlaylist, for a single playlist; hidden while a tree
// goes, whose playlists keep their own names), the button that
// asks for the drive's folder and writes it (#pdGravar), the players the
// drive is for (#pdAparelhos, remembered) and whether to write what they cannot
// play all the same (#pdMesmoAssim), the flow's log
// (#pdLog, its highlight in bold) with a progress bar while it writes, and
// what goes on the drive. When the drive holds a database that cannot be kept
// beside ours, the log says so and #pdSubstituir asks to replace it (backed
// up) and write again. #pdHistorico brings the players' history on a drive
// back as playlists ("Histórico …"): the drive's database is read on the
// panel's worker, the playlists made on the UI thread, and the log says how
// many came in.
//
// The panel is the flow's face only: ExportacaoDoPendrive picks the tracks,
// writes on its worker and words every outcome; the panel shows its fields
// whenever it says something changed. The window stays usable meanwhile; a
// second export while one runs is refused with a line under the log.
//
// Thread rules: UI thread only.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "drive/ExportacaoDoPendrive.h"
#include "drive/HistoricoDoPendrive.h"
#include "library/Biblioteca.h"
#include "platform/FilaDeTrabalho.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zunda::app {

class PainelPendrive final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTituloDoDialogo = "Escolha o pendrive";
    static constexpr const char* kJaGravando = "Já estou gravando um pendrive: espere terminar para gravar outro.";
    static constexpr const char* kMarqueAbaixo = "Marque abaixo as playlists e pastas que vão para o pendrive.";

    struct Ligacoes {
        // The folder dialog titled "Escolha o pendrive"; empty when cancelled.
        std::function<QString()> escolherPasta;
    };

    // The flow and the collection outlive the panel.
    PainelPendrive(drive::ExportacaoDoPendrive& fluxo, library::Biblioteca& biblioteca, Ligacoes ligacoes,
                   QWidget* pai = nullptr);
    ~PainelPendrive() override;

    // Repaints the summary and the log; `msg` (an empty text included)
    // replaces what the log shows until the flow says something new.
    void pintarPendrive(std::optional<QString> msg = std::nullopt);
    // The button: the drive's folder, then the flow on the worker.
    void exportar();
    // #pdHistorico: the drive's folder, its database read on the worker, then
    // its histories as playlists of the collection.
    void trazerHistorico();

Q_SIGNALS:
    // "usar a coleção toda" was pressed (the window forgets the playlist too).
    void colecaoTodaEscolhida();

protected:
    void showEvent(QShowEvent* e) override;

private:
    drive::ExportacaoDoPendrive& fluxo_;
    library::Biblioteca& biblioteca_;
    Ligacoes ligacoes_;
    platform::FonteDeEventos::Token tokenFluxo_ = 0;
    platform::FonteDeEventos::Token tokenFim_ = 0;
    platform::FonteDeEventos::Token tokenColecao_ = 0;
    platform::FonteDeEventos::Token tokenListas_ = 0;
    std::optional<QString> mensagem_;  // the panel's own text in the log's place
    // The history reading's answer stays through the flow's own changes (a
    // summary examined on its worker), until an export starts.
    bool mensagemFica_ = false;
    QString recusa_;   // the refused second export, until the running one ends
    QString destino_;  // the folder of the last export, for "substituir"

    // The collection's tree in #pdListas and the choices in #pdEscolha,
    // keeping the choice and the checks where their nodes are still there; a
    // tree choice is taken again, so the drive gets the playlists as they are now.
    void preencherEscolha();
    // #pdListas as tall as its rows, up to a limit.
    void ajustarAltura();
    void plantar(QTreeWidgetItem* pai, std::int64_t id, const std::vector<std::string>& marcadas);
    void escolher(int indice);
    // The checked folders and playlists, in the tree's order.
    std::vector<std::string> marcadas() const;
    void marcou();
    void avisarDoHistorico(const QString& texto);
    void historicoLido(const std::string& pasta, const std::vector<drive::HistoricoDoPendrive>& historicos,
                       const std::string& erro);

    QLabel* resumo_ = nullptr;
    QComboBox* escolha_ = nullptr;
    QTreeWidget* listas_ = nullptr;
    QPushButton* historico_ = nullptr;
    QPushButton* substituir_ = nullptr;
    QPushButton* todas_ = nullptr;
    QLabel* rotuloDaPlaylist_ = nullptr;
    QLineEdit* playlist_ = nullptr;
    QComboBox* aparelhos_ = nullptr;
    QCheckBox* mesmoAssim_ = nullptr;
    QPushButton* gravar_ = nullptr;
    QProgressBar* progresso_ = nullptr;
    QLabel* log_ = nullptr;
    // Last: joined before the widgets its replies would touch go.
    platform::FilaDeTrabalho<std::function<void()>> leitor_{[](std::function<void()>& f) { f(); }};
};

}  // namespace zunda::app
