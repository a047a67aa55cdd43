#pragma once
// Offline rendering helpers for the mixer and beat effect tests, beside the
// engine's (Renderizar.h): a test "deck" (sines per side or a single impulse),
// quantum-by-quantum rendering with a capture of any block of the flow, and
// amplitude at a known frequency among other tones.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "Renderizar.h"
#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/FonteDeSom.h"
#include "engine/TempoReal.h"

namespace zunda::engine::teste {

// Anything with an `out` that renders feeds a channel, as a deck does.
struct DeckDeTeste {
    struct Saida {
        double freqL = 0, freqR = 0;  // Hz; 0 = silence on that side
        double ampL = 0, ampR = 0;
        std::int64_t impulso = -1;  // frame of a unit impulse on both sides, -1 none
        BlocoDeAudio block;

        const BlocoDeAudio& render(const Quantum& q) noexcept {
            block.clear(2);
            for (int i = 0; i < kQuantumFrames; ++i) {
                const auto n = static_cast<double>(q.frame + i);
                if (freqL > 0)
                    block.data[0][i] =
                        static_cast<float>(ampL * std::sin(2 * std::numbers::pi * freqL * n / q.sampleRate));
                if (freqR > 0)
                    block.data[1][i] =
                        static_cast<float>(ampR * std::sin(2 * std::numbers::pi * freqR * n / q.sampleRate));
                if (q.frame + i == impulso) block.data[0][i] = block.data[1][i] = 1.0f;
            }
            block.updateSilent();
            return block;
        }
    } out;

    void seno(double fl, double al, double fr, double ar) {
        out.freqL = fl, out.ampL = al, out.freqR = fr, out.ampR = ar;
    }
};

// Samples of a block stream, side by side (a mono block goes to both sides).
struct Captura {
    std::vector<float> l, r;
    std::vector<bool> silencioso;  // the block's own silent flag, per quantum

    void add(const BlocoDeAudio& b) {
        const int right = b.channels > 1 ? 1 : 0;
        l.insert(l.end(), b.data[0], b.data[0] + kQuantumFrames);
        r.insert(r.end(), b.data[right], b.data[right] + kQuantumFrames);
        silencioso.push_back(b.silent);
    }
    void clear() {
        l.clear();
        r.clear();
        silencioso.clear();
    }
};

// Renders `quanta` quanta on the context; `passo` renders one (given the
// quantum) and may capture what it likes. The audio-thread rules hold inside.
template <typename Passo>
void porQuantum(AudioContext& ctx, int quanta, Passo&& passo) {
    EscopoDeTempoReal tempoReal;
    for (int k = 0; k < quanta; ++k) {
        ctx.beginQuantum();
        const Quantum q{ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()};
        passo(q);
        ctx.endQuantum();
    }
}

inline int quantaDe(double segundos) {
    return static_cast<int>(std::ceil(segundos * kSampleRate / kQuantumFrames));
}

// Amplitude of the sine at `hz` in x[from, end), by correlation under a Hann
// window (so that a neighbouring sine does not leak into the reading).
inline double amplitudeHann(const std::vector<float>& x, double hz, std::size_t from = 0) {
    double c = 0, s = 0, pesos = 0;
    const auto count = static_cast<double>(x.size() - from);
    for (std::size_t n = from; n < x.size(); ++n) {
        const double janela =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * (static_cast<double>(n - from) + 0.5) / count);
        const double w = 2 * std::numbers::pi * hz * static_cast<double>(n) / kSampleRate;
        c += janela * x[n] * std::cos(w);
        s += janela * x[n] * std::sin(w);
        pesos += janela;
    }
    return 2 * std::hypot(c, s) / pesos;
}

inline std::size_t posicaoDoPico(const std::vector<float>& x, std::size_t from, std::size_t to) {
    std::size_t best = from;
    for (std::size_t n = from; n < std::min(to, x.size()); ++n)
        if (std::fabs(x[n]) > std::fabs(x[best])) best = n;
    return best;
}

}  // namespace zunda::engine::teste
