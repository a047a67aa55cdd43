#pragma once
// The mixer's control values and the table that shapes them: for every id
// with a value, what kind of value it holds, whether each channel has its own,
// and its default. Setting a value checks it against its kind first, so the
// panel never holds a value its painter or its sound could not read.
//
// The BEAT FX step (`fxbeat`) lives with each effect (BeatFxDJM900) and is not
// held here.
//
// Thread rules: the table is constant data, any thread; ValoresDJM900 is UI
// thread only.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/ValorDJM.h"

namespace zunda::devices {

enum class Forma {
    unidade,  // 0..1, clamped
    curva,    // 0, 1 or 2
    ligado,   // on or off
    escolha,  // one of the control's positions, as text
    corfx,    // none, or a COLOR FX id
    bandas,   // the three FX FREQUENCY flags
    bpm,      // a tapped BPM, 0 or more
    fxbeat,   // the current effect's step
};

struct Especie {
    std::string id;
    Forma forma;
    bool porCanal;
    // The value at start; INPUT SELECT starts on each channel's connection instead.
    Valor padrao;
};

// Every id with a value. Ids with a phase but no value (meters, jacks, the
// BEAT FX screen) are absent.
const std::vector<Especie>& ESPECIES();
const Especie* especieDe(std::string_view id);

// The positions a text-valued control accepts on a channel (1 to 4).
std::vector<std::string> escolhasDe(std::string_view id, int canal);

class ValoresDJM900 {
public:
    // `ligacao`: each channel's connection, upper case; INPUT SELECT starts there.
    explicit ValoresDJM900(const std::array<std::string, 4>& ligacao);

    // The stored value; `canal` 1 to 4 for per-channel ids (1 otherwise).
    // Empty for an unknown id and for `fxbeat`.
    Valor valor(std::string_view id, int canal = 1) const;
    double numero(std::string_view id, int canal = 1) const;
    std::string texto(std::string_view id, int canal = 1) const;
    bool ligado(std::string_view id, int canal = 1) const { return ligadoDe(valor(id, canal)); }
    Bandas bandas() const;

    // The value in the shape its id holds, or none when it does not fit. With
    // no channel (0), INPUT SELECT must fit every channel.
    std::optional<Valor> normalizar(std::string_view id, const Valor& v, int canal) const;
    // Stores an already normalised value; canal 0 sets all four of a per-channel id.
    void guardar(std::string_view id, const Valor& v, int canal);

private:
    std::map<std::string, std::array<Valor, 4>, std::less<>> porCanal_;
    std::map<std::string, Valor, std::less<>> globais_;
};

}  // namespace zunda::devices
