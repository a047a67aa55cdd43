#pragma once
// The one window: header bar, waveform strips, the booth's three columns, the
// collection browser and the hidden side panels. Widgets carry the layout's ids
// as objectName and its classes in the dynamic property "classe".
//
// Thread rules: UI thread only.

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

#include "app/Estilo.h"
#include "app/paineis/PainelSpotify.h"
#include "drive/SelecaoDeExportacao.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QFrame;
class QShortcut;
class QSplitter;
class QWidget;

namespace zunda::app {

class PainelControladora;

class JanelaPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // Below this window width the booth is one column, mixer first, and a
    // side panel takes the whole width but 12 px on each side.
    static constexpr int kLarguraEstreita = 900;

    explicit JanelaPrincipal(bool mudo, QWidget* parent = nullptr);

    // A window of another size than the usual 1500 × 960 (a picture, a small
    // screen): the minimum gives way when the size asks for less.
    void usarTamanho(QSize tamanho);
    // The size shrunk to what the screen's free area holds (never larger than
    // it), the minimum too when the screen is smaller. Any thread.
    static QSize tamanhoQueCabe(QSize desejado, QSize minimo, QRect tela);
    // The window made to fit its screen, before it first shows.
    void caberNaTela();
    // The splitter between the booth and the browser, and its first division
    // for the window's height.
    QSplitter* divisao() const { return divisao_; }
    // `parteDoNavegador`: the browser's share of the height (a stored one), the
    // first start's without it; held between 15 and 85 %.
    void dividirPelaAltura(std::optional<double> parteDoNavegador = std::nullopt);
    // The browser's share of the splitter's height now.
    double parteDoNavegador() const;
    // The browser takes the whole height (the booth hides), or gives it back.
    void alternarNavegadorInteiro();
    bool navegadorInteiro() const;
    // Whether the booth is in one column now.
    bool estreita() const { return estreita_; }

    // Puts a bar (the update offer) across the top of the window, above the
    // header, in place of one already there; the window owns it.
    void mostrarBarra(QWidget* barra);

    // The three booth columns the panels are mounted into.
    QWidget* colunaCdj1() const { return cdj1_; }
    QWidget* colunaDjm() const { return djm_; }
    QWidget* colunaCdj2() const { return cdj2_; }
    QLabel* pilulaSaida() const { return pSaida_; }
    QLabel* pilulaControladora() const { return pControladora_; }
    // The columns' background, for panels that paint all of their place.
    QColor corDasColunas() const;
    // The output pill's words, as the sound output words them.
    void mostrarSaida(const QString& texto);

    // Shows one side panel and hides the others; nullptr hides them all.
    // Either way the panels repaint (paineisTrocaram).
    void mostrarPainel(QFrame* painel);
    // The panel showing now, or nullptr.
    QFrame* painelAberto() const;
    // Puts a panel's content under its title (in place of the empty stretch).
    void instalarNoPainel(QFrame* painel, QWidget* conteudo);
    QFrame* painelControladora() const { return painelControladora_; }
    QFrame* painelPendrive() const { return painelPendrive_; }
    QFrame* painelSpotify() const { return painelSpotify_; }
    // Where the collection's table goes, under the browser's top row.
    QWidget* lugarDaLista() const { return lugarDaLista_; }

    // Puts the Spotify panel into its side panel. The window handles the drive
    // hand-over itself unless `ligacoes` brings its own.
    PainelSpotify* instalarSpotify(spotify::Spotify& cliente, PainelSpotify::Ligacoes ligacoes);
    PainelSpotify* spotify() const { return spotify_; }

    // Puts the controller's panel into its side panel; it repaints whenever
    // the side panels switch.
    void instalarControladora(PainelControladora* painel);

    // Closing while this says why (a deck plays: "O CDJ 1 está tocando.") asks
    // first; empty or unset closes at once.
    std::function<QString()> motivoParaPerguntarAoFechar;
    // Asks; true closes. A dialog when unset.
    std::function<bool(const QString& motivo)> confirmarFechar;

    // What the drive export writes: the whole collection, or one playlist's matched tracks.
    const drive::SelecaoDeExportacao& selecaoDeExportacao() const { return selecao_; }
    // The playlist becomes the selection; every side panel closes and the drive panel opens.
    void levarAoPendrive(const PlaylistParaOPendrive& p);
    // Back to the whole collection.
    void usarColecaoToda();

Q_SIGNALS:
    // The export selection changed (the drive panel repaints its summary and name field).
    void selecaoDeExportacaoMudou();
    // A header button switched the side panels (or closed them): every panel
    // repaints what it shows, whether it is showing or not.
    void paineisTrocaram();
    // The browser took the whole height, or gave it back.
    void navegadorInteiroMudou(bool inteiro);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    QWidget* montarTopo();
    QWidget* montarOndas();
    QWidget* montarCabine();
    QWidget* montarNavegador();
    QFrame* montarPainel(const char* id, const QString& titulo);
    // Lays the booth out for the window's width (three columns or one).
    void aplicarLargura(int largura);
    // Where the open side panel sits for the window's size.
    void posicionarPainel(QFrame* painel);

    QBoxLayout* topo_ = nullptr;
    QSplitter* divisao_ = nullptr;
    QBoxLayout* cabine_ = nullptr;
    QWidget* colunas_[3] = {};  // CDJ 1, DJM, CDJ 2 with their labels
    bool estreita_ = false;
    QShortcut* esc_ = nullptr;
    QWidget* cdj1_ = nullptr;
    QWidget* djm_ = nullptr;
    QWidget* cdj2_ = nullptr;
    QLabel* pSaida_ = nullptr;
    QWidget* lugarDaLista_ = nullptr;
    QLabel* pControladora_ = nullptr;
    QFrame* painelControladora_ = nullptr;
    QFrame* painelPendrive_ = nullptr;
    QFrame* painelSpotify_ = nullptr;
    PainelSpotify* spotify_ = nullptr;
    drive::SelecaoDeExportacao selecao_;
    QPointer<QWidget> barra_;
};

}  // namespace zunda::app
