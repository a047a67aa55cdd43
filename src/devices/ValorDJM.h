#pragma once
// A mixer control's value: knobs and faders 0..1, switches and selectors as the
// text of their position, buttons on or off, the curve switches 0, 1 or 2, no
// COLOR FX as empty, FX FREQUENCY as three band flags, a cable change as its
// jack and state.
//
// Thread rules: plain values, any thread.

#include <string>
#include <variant>

namespace zunda::devices {

struct Bandas {
    bool low = true;
    bool mid = true;
    bool hi = true;
    bool operator==(const Bandas&) const = default;
};

// A cable change on the rear panel, told as the control `traseiro`.
struct Cabo {
    std::string jack;
    bool plugado = false;
    bool operator==(const Cabo&) const = default;
};

using Valor = std::variant<std::monostate, bool, double, std::string, Bandas, Cabo>;

inline const double* comoNumero(const Valor& v) {
    return std::get_if<double>(&v);
}
inline const std::string* comoTexto(const Valor& v) {
    return std::get_if<std::string>(&v);
}
inline bool ligadoDe(const Valor& v) {
    const bool* b = std::get_if<bool>(&v);
    return b && *b;
}

}  // namespace zunda::devices
