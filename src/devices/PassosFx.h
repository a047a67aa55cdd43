#pragma once
// The BEAT FX effects and their steps: a beat fraction for most, a percentage
// for REVERB and PITCH. Each effect has its own range of steps and a starting
// step; the mixer keeps one step per effect.
//
// Thread rules: constant data and pure functions, any thread.

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "devices/ValorDJM.h"

namespace zunda::devices {

struct Batida {
    std::string_view rotulo;
    double fracao;  // in beats
};
inline constexpr std::array<Batida, 12> BEATS{{{"1/16", 1.0 / 16},
                                               {"1/8", 1.0 / 8},
                                               {"1/4", 0.25},
                                               {"1/2", 0.5},
                                               {"3/4", 0.75},
                                               {"1", 1},
                                               {"2", 2},
                                               {"4", 4},
                                               {"8", 8},
                                               {"16", 16},
                                               {"32", 32},
                                               {"64", 64}}};
inline constexpr std::array<double, 10> PCT_REVERB{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
inline constexpr std::array<double, 12> PCT_PITCH{-50, -40, -30, -20, -10, 10, 20, 30, 40, 50, 75, 100};

struct EfeitoBeat {
    std::string_view id;
    std::string_view nome;              // as on the selector
    std::span<const double> porcentos;  // empty for beat effects
    int primeiro;                       // beat effects: the range of BEATS they take
    int ultimo;
    int inicial;  // starting index (into BEATS, or into the percentages)

    bool porcentagem() const { return !porcentos.empty(); }
};

std::span<const EfeitoBeat> EFEITOS_BEAT();
// The effect with this id, or null.
const EfeitoBeat* efeitoBeat(std::string_view id);

// The step for a value: a label ("1/2") or a fraction (0.5) on a beat effect,
// moved into its range; a percentage (number or text) on a percentage effect.
// None when the effect does not accept it.
std::optional<int> indicePasso(const EfeitoBeat& e, const Valor& v);
// The step's label (text) on a beat effect, the percentage (number) otherwise.
Valor rotuloPasso(const EfeitoBeat& e, int indice);
// The step in beats; none for percentage effects.
std::optional<double> fracaoPasso(const EfeitoBeat& e, int indice);

// The BEAT buttons and the two arrows.
inline constexpr std::array<std::string_view, 5> BOTOES_BEAT{"1/2", "3/4", "1", "2", "4"};

}  // namespace zunda::devices
