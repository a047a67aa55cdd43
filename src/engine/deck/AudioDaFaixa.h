#pragma once
// A decoded track as the transport processor plays it: one or two channels of
// float samples at the audio context's rate, in the engine's AudioBuffer.
// Built off the audio thread, handed to the processor as shared_ptr<const
// AudioDaFaixa>, and handed back through the report queue when replaced, so the audio
// thread never frees one.

#include <memory>

#include "engine/AudioBuffer.h"

namespace zunda::engine {

using AudioDaFaixa = AudioBuffer;
using PonteiroDoAudio = std::shared_ptr<const AudioDaFaixa>;

}  // namespace zunda::engine
