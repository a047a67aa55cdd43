#pragma once
// Offline rendering helpers for the engine's tests: a render source made of a
// lambda, and measurements of rendered signals.

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "Medidas.h"
#include "engine/AudioContext.h"
#include "engine/FonteDeSom.h"
#include "engine/OfflineRenderer.h"

namespace zunda::engine::teste {

// A source whose quantum is written by a lambda into the master bus.
class FonteFn : public FonteDeSom {
public:
    using Fn = std::function<void(const Quantum&, BlocoDeAudio& master, BlocoDeAudio& fone)>;
    explicit FonteFn(Fn fn) : fn_(std::move(fn)) {}
    void render(const Quantum& q, BlocoDeAudio& master, BlocoDeAudio& fone) noexcept override { fn_(q, master, fone); }

private:
    Fn fn_;
};

// Renders `frames` frames; `fn` fills the master bus each quantum.
inline OfflineRenderer::Result renderizar(AudioContext& ctx, std::size_t frames, FonteFn::Fn fn) {
    FonteFn fonte(std::move(fn));
    OfflineRenderer r(ctx);
    return r.render(fonte, frames);
}

// A sine of `freq` Hz and `amp` peak into a block (mono), continuous across quanta.
inline void seno(const Quantum& q, BlocoDeAudio& b, double freq, double amp = 1.0) {
    b.channels = 1;
    b.silent = false;
    for (int i = 0; i < kQuantumFrames; ++i)
        b.data[0][i] = static_cast<float>(amp * std::sin(2 * std::numbers::pi * freq * (q.frame + i) / q.sampleRate));
}

// A block with one sample of `valor` at frame `at` of the audio clock (silent elsewhere).
inline void impulso(const Quantum& q, BlocoDeAudio& b, std::int64_t at = 0, float valor = 1.0f) {
    b.clear(1);
    if (at >= q.frame && at < q.frame + kQuantumFrames) {
        b.data[0][at - q.frame] = valor;
        b.silent = false;
    }
}

// Amplitude of the component at `freq` in x[from, to): least-squares fit of
// a sine and a cosine (exact for a pure tone, whatever the number of cycles).
inline double amplitude(const std::vector<float>& x, std::size_t from, std::size_t to, double freq,
                        double rate = kSampleRate) {
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double w = 2 * std::numbers::pi * freq * static_cast<double>(n) / rate;
        const double s = std::sin(w), c = std::cos(w);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x[n] * s;
        xc += x[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    return std::hypot(a, b);
}

using zunda::testing::db;
using zunda::testing::pico;
using zunda::testing::rms;

// Upward zero crossings in x[from, to).
inline int cruzamentos(const std::vector<float>& x, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0 && x[i] >= 0) ++n;
    return n;
}

}  // namespace zunda::engine::teste
