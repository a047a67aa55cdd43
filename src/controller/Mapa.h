#pragma once
// A controller mapping in the format "rezodiz-mapa/1": the same record in
// memory, in the key-value store and in a mapping file.
//
// Thread rules: plain data and pure functions; any thread.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zunda::controller {

inline constexpr const char* kFormatoMapa = "rezodiz-mapa/1";

// How a control's data byte is read. Any other text reads as `abs7`.
inline constexpr const char* kBotao = "botao";
inline constexpr const char* kAbs7 = "abs7";
inline constexpr const char* kAbs14 = "abs14";
inline constexpr const char* kRel64 = "rel64";
inline constexpr const char* kRel2c = "rel2c";

// One binding. `st` is the status nibble (a note-off is stored as 0x90), `ch`
// the MIDI channel 0…15, `d1` the note or controller number, `lsb` the
// controller carrying the low 7 bits of a 14-bit value.
struct Controle {
    int st = 0x90;
    int ch = 0;
    int d1 = 0;
    std::optional<int> lsb;
    std::string acao;
    std::string tipo;
    bool operator==(const Controle&) const = default;
};

struct Mapa {
    std::string formato = kFormatoMapa;
    std::string nome;
    std::vector<std::string> portas;  // port-name fragments, matched case-insensitively
    std::vector<Controle> controles;
    std::optional<std::string> fonte;
    std::optional<std::string> conferido;
    bool operator==(const Mapa&) const = default;
};

// A refused mapping file; what() is the Portuguese text shown to the user.
class ErroDeMapa : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kNaoEhMapa = "JSON não é um mapa do Zunda DJ";

// Reads a mapping from parsed JSON. It must carry `formato` "rezodiz-mapa/1"
// and a list in `controles`; fields of a type the program cannot use (a text
// where a number goes, a number beyond any MIDI value) refuse it with kNaoEhMapa.
// A missing `ch` is 0, a missing `acao` or `tipo` empty (no function, abs7).
Mapa mapaDeJson(const nlohmann::ordered_json& j);
// Parses text first; the parser's own message for a syntax error.
Mapa mapaDeTexto(const std::string& texto);

nlohmann::ordered_json mapaParaJson(const Mapa& mapa);
// The file a mapping is saved as: JSON indented one space per level.
std::string textoParaExportar(const Mapa& mapa);
// "{nome}.zundamap.json", every run of characters other than ASCII letters,
// digits, "_" and "-" replaced by one "_".
std::string nomeParaExportar(const std::string& nome);

}  // namespace zunda::controller
