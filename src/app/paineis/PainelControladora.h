#pragma once
// The controller side panel (#painelControladora) and the header's pill
// (#pControladora): the ports, the connect button, the map selector with
// import and export, the sound output selector, the MIDI monitor and the LEARN
// table, with one notice line (#avisoCtl) that every outcome ends in.
//
// It follows the controller's events (`portas`, `mapa`, `midi`, `aprendendo`,
// `aprendeu`) and the connection's; connecting, reading a mapping file and
// writing one all happen off the UI thread.
//
// Thread rules: UI thread only.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controller/ImportarMapa.h"
#include "platform/FilaDeTrabalho.h"

class QComboBox;
class QLabel;
class QPushButton;

#include "engine/AjustesDeSom.h"

namespace zunda::engine {
class SaidaDeSom;
}

namespace zunda::app {

class ControladoraDoPrograma;
class MonitorMidi;
class TabelaDeAprender;

class PainelControladora final : public QWidget {
    Q_OBJECT
public:
    struct Ligacoes {
        QLabel* pilula = nullptr;                          // #pControladora in the header
        std::function<void(const QString&)> mostrarSaida;  // rewrites #pSaida
        // Asks for a mapping file to import; empty when cancelled.
        std::function<QString()> escolherMapa;
        // Asks where to save the active mapping (a save dialog); empty when cancelled.
        std::function<QString(const QString& nomeSugerido)> escolherOndeSalvar;
        // The sound settings (keylock quality, automatic gain): read, and
        // changed (applied and stored). Without them the selectors stay hidden.
        std::function<engine::AjustesDeSom()> lerSom;
        std::function<void(const engine::AjustesDeSom&)> mudarSom;
    };

    // `controladora` and `saida` outlive the panel.
    PainelControladora(ControladoraDoPrograma& controladora, engine::SaidaDeSom& saida, Ligacoes ligacoes,
                       QWidget* pai = nullptr);
    ~PainelControladora() override;

    // The pill, the ports, the map selector and the LEARN table from the
    // controller's state.
    void pintarControladora();

    QString aviso() const;
    TabelaDeAprender* tabela() const { return aprender_; }
    MonitorMidi* monitor() const { return monitor_; }

private:
    void pintarPilula();
    void pintarPortas();
    void pintarMapas();
    void pintarSaida();
    void avisar(const QString& texto);
    void conectar();
    void importar();
    void exportar();
    void aoImportar(const QString& arquivo, std::optional<controller::MapaImportado> mapa, const QString& erro);

    ControladoraDoPrograma& controladora_;
    engine::SaidaDeSom& saida_;
    Ligacoes ligacoes_;

    QLabel* portas_ = nullptr;
    QPushButton* conectar_ = nullptr;
    QLabel* aviso_ = nullptr;
    QComboBox* mapa_ = nullptr;
    QComboBox* saidaDeSom_ = nullptr;
    QComboBox* interface_ = nullptr;
    QComboBox* periodo_ = nullptr;
    QComboBox* keylock_ = nullptr;
    QComboBox* ganho_ = nullptr;
    MonitorMidi* monitor_ = nullptr;
    TabelaDeAprender* aprender_ = nullptr;
    std::vector<unsigned long> ouvintes_;           // on the controller
    std::vector<unsigned long> ouvintesDaConexao_;  // on the connection
    // Last: file reads and writes; joined before the rest goes.
    platform::FilaDeTrabalho<std::function<void()>> arquivos_{[](std::function<void()>& job) { job(); }};
};

}  // namespace zunda::app
