#pragma once
// A small plain record carrying one change from the UI thread to the audio
// thread. The audio thread calls `apply` at the start of the quantum in which
// it drains the record; `target` is the object to change and the rest is
// payload whose meaning belongs to `apply`.

#include <cstdint>

namespace zunda::engine {

struct Comando {
    using Apply = void (*)(const Comando&) noexcept;
    Apply apply = nullptr;
    void* target = nullptr;
    double time = 0;          // seconds on the audio clock, when the command carries one
    double a = 0;             // payload
    double b = 0;             // payload
    std::int64_t i = 0;       // payload
    void* pointer = nullptr;  // payload (an object handed over, a connection)
};

// A command for `target`, its kind in `i`.
inline Comando command(Comando::Apply apply, void* target, std::int64_t kind, double time = 0, double a = 0,
                       double b = 0, void* pointer = nullptr) noexcept {
    return Comando{apply, target, time, a, b, kind, pointer};
}

}  // namespace zunda::engine
