#pragma once
// Fixed numbers of the audio engine: everything renders at one rate in blocks
// ("quanta") of 128 frames, as the graph it models does.

#include <cstdint>

namespace zunda::engine {

inline constexpr double kSampleRate = 44100.0;
inline constexpr int kQuantumFrames = 128;
// Units carry mono or stereo; 4-channel output is assembled by the output router.
inline constexpr int kMaxChannels = 2;

}  // namespace zunda::engine
