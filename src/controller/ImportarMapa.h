#pragma once
// Turning a mapping file into a mapping: the program's own JSON files and
// Mixxx MIDI presets (.midi.xml). The file is the user's, so it is untrusted:
// whatever it holds ends in a mapping or in a refusal with a clear message.
//
// Thread rules: pure functions; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "controller/Mapa.h"

namespace zunda::controller {

struct MapaImportado {
    Mapa mapa;
    std::vector<std::string> fora;  // entries left out, one text each
};

inline constexpr const char* kXmlInvalido = "XML inválido";
inline constexpr const char* kMapaComplexoDemais =
    "O arquivo tem estrutura demais para um mapa de controladora (controles dentro de controles). Não é um mapa.";
inline constexpr const char* kTsi =
    "Mapa .tsi do Traktor: leitura ainda não feita nesta versão (veja o documento de viabilidade).";
inline constexpr const char* kCsv = "Mapa .csv do rekordbox: leitura ainda não feita nesta versão.";
inline constexpr const char* kFormatoDesconhecido =
    "Formato não reconhecido. Aceita: mapa do Mixxx (.xml) e mapa do Zunda DJ (.json).";

// Real presets are under 200 KB; a file many times that is not one, and parsing
// it would take hundreds of megabytes.
inline constexpr std::uintmax_t kMaxBytesDoMapa = 4u << 20;

// Throws ErroDeMapa naming both sizes when a file of `bytes` is too large to be a
// mapping. Callers check the file's size with it before reading the file.
void conferirTamanhoDoMapa(std::uintmax_t bytes);

// Tells the format by the content first, then by the name. Throws ErroDeMapa
// (a text beyond kMaxBytesDoMapa is refused before it is parsed).
MapaImportado importarMapa(const std::string& nomeArquivo, const std::string& texto);

// Reads a Mixxx MIDI preset. Throws ErroDeMapa(kXmlInvalido) on unreadable XML,
// and ErroDeMapa(kMapaComplexoDemais) when reading it would visit more nodes
// than any real preset needs (so its time is bounded as its size is).
MapaImportado importarMixxx(const std::string& texto);

// The action a Mixxx (group, key) drives here; empty when there is none.
std::string acaoMixxx(const std::string& grupo, const std::string& chave);

}  // namespace zunda::controller
