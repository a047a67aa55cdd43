#pragma once
// One quantum of audio (128 frames, mono or stereo) passed between units.
//
// `silent` is a promise that every sample is zero: producers set it when they
// know (silent input through a unit whose tail has ended, a gain of 0), and
// consumers use it to skip work. A silent block always holds zeros, so reading
// it without checking the flag is still correct.
//
// Mixing between channel counts follows the "speakers" rules of the graph it
// models: mono to stereo copies the channel, stereo to mono takes 0.5 (L + R).
//
// Thread rules: plain data; whoever owns the block uses it.

#include <algorithm>
#include <cstring>

#include "engine/Constantes.h"

namespace zunda::engine {

struct BlocoDeAudio {
    int channels = 2;    // 1 or 2
    bool silent = true;  // every sample is zero
    alignas(32) float data[kMaxChannels][kQuantumFrames] = {};

    float* channel(int c) noexcept { return data[c]; }
    const float* channel(int c) const noexcept { return data[c]; }

    // Zeros the block and marks it silent; `count` sets the channel count.
    void clear(int count) noexcept {
        channels = count;
        silent = true;
        std::memset(data, 0, sizeof(data));
    }
    void clear() noexcept { clear(channels); }

    // This block becomes a copy of `o` (channel count included).
    void copyFrom(const BlocoDeAudio& o) noexcept {
        if (&o == this) return;
        channels = o.channels;
        silent = o.silent;
        std::memcpy(data, o.data, sizeof(data));
    }

    // Adds `o` into this block, keeping this block's channel count and
    // up- or down-mixing `o` to it.
    void mixFrom(const BlocoDeAudio& o) noexcept {
        if (o.silent) return;
        silent = false;
        if (o.channels == channels) {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < kQuantumFrames; ++i)
                    data[c][i] += o.data[c][i];
        } else if (o.channels == 1) {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < kQuantumFrames; ++i)
                    data[c][i] += o.data[0][i];
        } else {
            for (int i = 0; i < kQuantumFrames; ++i)
                data[0][i] += 0.5f * (o.data[0][i] + o.data[1][i]);
        }
    }

    // Mono view of the block (0.5 (L + R) for stereo) written into `out`.
    void downmixTo(float* out) const noexcept {
        if (channels == 1) {
            std::copy(data[0], data[0] + kQuantumFrames, out);
        } else {
            for (int i = 0; i < kQuantumFrames; ++i)
                out[i] = 0.5f * (data[0][i] + data[1][i]);
        }
    }

    // Re-evaluates `silent` from the samples (for producers that cannot know in advance).
    bool updateSilent() noexcept {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < kQuantumFrames; ++i)
                if (data[c][i] != 0.0f) return silent = false;
        return silent = true;
    }
};

}  // namespace zunda::engine
