#pragma once
// The controller panel's texts, built from the controller's state so the
// widgets only place them.
//
// Thread rules: pure functions; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "controller/Controladora.h"

namespace zunda::controller {

// The status pill and whether it shows green (a port is named).
struct Pilula {
    std::string texto;
    bool ok = false;
};
Pilula textoDaPilula(const Controladora& ctrl);

// The LEARN table's binding cell for an action in a mapping: "nota 0b · canal 1",
// "CC 13 · canal 1 · 14 bits", or "—" when unbound (or no mapping).
std::string textoDaLigacao(const Mapa* mapa, const std::string& acao);

// A map selector option: "{nome} ({n} controles)".
std::string textoDaOpcao(const Mapa& mapa);

// The monitor's bytes: two-digit lower-case hexadecimal separated by blanks.
std::string bytesEmHex(std::span<const std::uint8_t> bytes);

// The notice after an import: "Importado: {n} controles[; {k} ficaram de fora (…)]."
std::string avisoDeImportacao(std::size_t controles, std::size_t fora);

}  // namespace zunda::controller
