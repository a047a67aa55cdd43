#pragma once
// The Spotify side panel: the app's Client ID and loopback address, sign-in
// and sign-out, the user's playlists, and one playlist matched against the
// collection with what is there ("tenho"), what is missing ("falta") and where
// to buy it; the matched tracks go to the drive export as one playlist.
//
// Every network answer arrives later through the client; a newer choice makes
// an older answer stale (it is dropped). Failures show in #spAviso.
//
// Thread rules: UI thread only.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/Biblioteca.h"
#include "library/Faixa.h"
#include "spotify/Registros.h"
#include "spotify/Spotify.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextBrowser;

namespace zunda::app {

// What "Levar estas para o pendrive" hands to the drive export.
struct PlaylistParaOPendrive {
    std::string nome;
    std::vector<std::shared_ptr<library::Faixa>> faixas;  // matched collection tracks, each once
};

// Keeps a matched Spotify playlist as the collection's playlist "Spotify/{name}"
// (the same one when saved again: newly matched tracks join it); the notice says what happened.
QString guardarComoPlaylist(library::Biblioteca& b, const PlaylistParaOPendrive& p);

class PainelSpotify : public QWidget {
    Q_OBJECT
public:
    struct Ligacoes {
        // The whole collection, in its order, when a playlist is matched.
        std::function<std::vector<std::shared_ptr<library::Faixa>>()> colecao;
        // Opens an address in the default browser.
        std::function<void(const QString&)> abrirLink;
        // Asks where to save a file (a save dialog); empty when cancelled.
        std::function<QString(const QString& nomeSugerido)> escolherOndeSalvar;
        // The matched tracks for the drive export (the window opens the drive panel).
        std::function<void(const PlaylistParaOPendrive&)> levarAoPendrive;
        // Keeps the matched tracks as a playlist of the collection; returns the
        // notice to show. The button is hidden without it.
        std::function<QString(const PlaylistParaOPendrive&)> guardarComoPlaylist;
        // Shows this panel alone (after a sign-in that ended while it was closed).
        std::function<void()> abrirPainel;
        // One line when the tokens could not go to the keyring; empty otherwise.
        std::function<std::string()> avisoDoCofre;
    };

    PainelSpotify(spotify::Spotify& cliente, Ligacoes ligacoes, QWidget* pai = nullptr);

    // Repaints the identifier, the address and the buttons; `msg` replaces the notice.
    void pintarSpotify(std::optional<QString> msg = std::nullopt);
    // Reads the playlists (nothing when signed out).
    void listarPlaylists();
    // The panel was just opened: reads the playlists when the list is empty.
    void aoAbrir();
    // Matches a playlist against the collection and shows it (tests pass a simulated one).
    void mostrarPlaylist(const std::string& nome, const std::vector<spotify::FaixaDoSpotify>& faixas);
    void pintarCruzado();

    const std::vector<spotify::FaixaCruzada>& cruzado() const { return cruzado_; }
    const std::string& nomePlaylist() const { return nomePlaylist_; }
    const std::vector<spotify::Playlist>& playlists() const { return playlists_; }

private:
    void entrar();
    void sair();
    void escolher(const spotify::Playlist& p);
    void baixarCompras();
    void aviso(const QString& texto);

    spotify::Spotify& cliente_;
    Ligacoes ligacoes_;
    std::vector<spotify::Playlist> playlists_;
    std::vector<spotify::FaixaCruzada> cruzado_;
    std::string nomePlaylist_;
    int pedido_ = 0;  // grows with every listing or choice; older answers are dropped

    QLineEdit* id_ = nullptr;
    QLabel* volta_ = nullptr;
    QPushButton* entrar_ = nullptr;
    QPushButton* sair_ = nullptr;
    QLabel* aviso_ = nullptr;
    QListWidget* lista_ = nullptr;
    QWidget* resultado_ = nullptr;
    QLabel* resumo_ = nullptr;
    QPushButton* pendrive_ = nullptr;
    QPushButton* compras_ = nullptr;
    QTextBrowser* faixas_ = nullptr;
};

}  // namespace zunda::app
