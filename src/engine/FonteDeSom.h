#pragma once
// What the render loop pulls audio from. The application's sound (decks into
// the mixer, the mixer into the buses) implements this once; the engine calls
// it for every quantum after draining the context's commands.
//
// The render loop hands over the two stereo buses of the booth, already
// cleared (silent): `master` (what the audience hears, outputs 1-2) and `fone`
// (the headphone bus, outputs 3-4 in 4-channel mode). A source adds or writes
// into them and clears `silent` when it writes sound.
//
// Thread rules: render() runs on the audio thread only and must not allocate,
// lock, free, log or do I/O.

#include <cstdint>

#include "engine/BlocoDeAudio.h"

namespace zunda::engine {

struct Quantum {
    std::int64_t frame = 0;  // first frame of the quantum on the audio clock
    double time = 0;         // the same in seconds
    double sampleRate = kSampleRate;
};

class FonteDeSom {
public:
    virtual ~FonteDeSom() = default;
    virtual void render(const Quantum& q, BlocoDeAudio& master, BlocoDeAudio& fone) noexcept = 0;
};

}  // namespace zunda::engine
