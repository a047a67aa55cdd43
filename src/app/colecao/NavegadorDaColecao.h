#pragma once
// The collection's widgets mounted into the window: the browser table under
// the booth with the playlist tree beside it, its search box, mix toggle and notice line, the #pBib pill,
// the "+ Músicas" chooser, the drop overlay, the two waveform strips (drawn
// by the frame loop's strip step) and the drive export panel, with the
// Spotify panel's hand-over of a playlist.
//
// Thread rules: UI thread only.

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;

namespace zunda::library {
struct Faixa;
}

namespace zunda::app {

class Cabine;
class Colecao;
class FaixaDeOnda;
class JanelaPrincipal;
class LacoDeQuadros;
class ArvoreDasListas;
class EdicaoNaLista;
class ListaDaColecao;
class PainelDeInformacoes;
class PainelPendrive;
class SobreposicaoDeSoltar;

class NavegadorDaColecao {
public:
    struct Ligacoes {
        // The multi-file chooser of "+ Músicas"; empty when cancelled. A file
        // dialog over the window when not given.
        std::function<std::vector<std::filesystem::path>()> escolherArquivos;
        // The drive's folder dialog ("Escolha o pendrive"); empty when cancelled.
        std::function<QString()> escolherPasta;
        // Asks before something goes: the session's first removal from the
        // collection, a playlist or folder deleted; a question box when not given.
        std::function<bool(const QString& pergunta)> confirmar;
    };

    // The widgets belong to the window; `colecao` and `cabine` outlive them.
    NavegadorDaColecao(JanelaPrincipal& janela, Colecao& colecao, Cabine& cabine, LacoDeQuadros& laco,
                       Ligacoes ligacoes = {});
    ~NavegadorDaColecao();
    NavegadorDaColecao(const NavegadorDaColecao&) = delete;
    NavegadorDaColecao& operator=(const NavegadorDaColecao&) = delete;

    ListaDaColecao* lista = nullptr;
    ArvoreDasListas* listas = nullptr;  // the playlist tree beside the table
    EdicaoNaLista* edicao = nullptr;    // the table's drags, drops and context menu
    QLabel* aviso = nullptr;            // the loader's notices and the import's progress
    FaixaDeOnda* onda1 = nullptr;
    FaixaDeOnda* onda2 = nullptr;
    PainelPendrive* pendrive = nullptr;
    SobreposicaoDeSoltar* soltar = nullptr;
    PainelDeInformacoes* informacoes = nullptr;

    // Opens the details of a track (the selected one when not given); the
    // key map may call it.
    void mostrarInformacoes(std::shared_ptr<library::Faixa> f = nullptr);
    // The settings could not be stored (`falha` says why, for the log), or
    // are stored again (empty): the notice line says so until then.
    void avisarDosAjustes(const std::string& falha);

private:
    Colecao& colecao_;
    std::function<void()> avisar_;  // repaints the notice line
    std::string avisoDosAjustes_;
    unsigned long tokenImportacao_ = 0;
    unsigned long tokenAviso_ = 0;
    unsigned long tokenGrade_ = 0;
    unsigned long tokenBiblioteca_ = 0;
    unsigned long tokenDesfazer_ = 0;
    unsigned long tokenReanalise_ = 0;
};

}  // namespace zunda::app
