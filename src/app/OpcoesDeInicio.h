#pragma once
// The command line of zunda-dj, read before Qt starts.

#include <optional>
#include <string>
#include <vector>

namespace zunda::app {

// The --help line, also printed after a bad switch.
inline constexpr const char* kUso =
    "uso: zunda-dj [--mudo] [--gravar ARQUIVO.wav] [--captura ARQUIVO.png] [--deck1 ARQUIVO] [--deck2 ARQUIVO] "
    "[--tocar] [--sair-apos SEGUNDOS] [--tamanho LARGURAxALTURA] [--medir-quadros ARQUIVO.csv] [--importar PASTA] "
    "[--exportar PASTA] [--version]";

// The window's size given by --tamanho, in logical pixels.
struct TamanhoDaJanela {
    int largura = 0;
    int altura = 0;
    bool operator==(const TamanhoDaJanela&) const = default;
};

struct OpcoesDeInicio {
    bool mudo = false;                        // --mudo or ZUNDA_MUDO=1: the graph runs, nothing reaches the sound card
    std::optional<std::string> captura;       // --captura ARQUIVO.png: picture of the window, then quit
    std::optional<std::string> gravar;        // --gravar ARQUIVO.wav: the master also goes to a WAV file
    std::optional<std::string> deck1;         // --deck1 ARQUIVO: loaded onto deck A at start
    std::optional<std::string> deck2;         // --deck2 ARQUIVO: loaded onto deck B at start
    bool tocar = false;                       // --tocar: PLAY on the decks loaded from the command line
    std::optional<double> sairApos;           // --sair-apos SEGUNDOS: a clean quit after that many seconds
    std::optional<TamanhoDaJanela> tamanho;   // --tamanho 850x960: the window at that size (a picture of it)
    std::optional<std::string> medirQuadros;  // --medir-quadros ARQUIVO.csv: each frame's start and length, in ms
    std::optional<std::string> importar;      // --importar PASTA: imported through the window once it is up
    std::optional<std::string> exportar;      // --exportar PASTA: the collection exported there again and again
    bool ajuda = false;
    bool versao = false;  // --version: prints the version and quits (no display needed)
    std::string erro;     // not empty when the line could not be read
};

// `argumentos` without the program name; `mudoNoAmbiente` is ZUNDA_MUDO's value when set.
// Any thread.
OpcoesDeInicio lerOpcoes(const std::vector<std::string>& argumentos, const char* mudoNoAmbiente);

// Whether a display can be reached; Qt aborts the process when it cannot, so ask first.
// Any thread.
bool haTela(const char* plataformaQt, const char* display, const char* wayland);

}  // namespace zunda::app
