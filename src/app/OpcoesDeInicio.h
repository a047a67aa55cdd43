#pragma once
// The command line of zunda-dj, read before Qt starts.

#include <optional>
#include <string>
#include <vector>

namespace zunda::app {

struct OpcoesDeInicio {
    bool mudo = false;                   // --mudo or ZUNDA_MUDO=1: the graph runs, nothing reaches the sound card
    std::optional<std::string> captura;  // --captura ARQUIVO.png: picture of the window, then quit
    std::optional<std::string> gravar;   // --gravar ARQUIVO.wav: the master also goes to a WAV file
    bool ajuda = false;
    bool versao = false;  // --version: prints the version and quits (no display needed)
    std::string erro;     // not empty when the line could not be read
};

// `argumentos` without the program name; `mudoNoAmbiente` is ZUNDA_MUDO's value when set.
OpcoesDeInicio lerOpcoes(const std::vector<std::string>& argumentos, const char* mudoNoAmbiente);

// Whether a display can be reached; Qt aborts the process when it cannot, so ask first.
bool haTela(const char* plataformaQt, const char* display, const char* wayland);

}  // namespace zunda::app
