#pragma once
// The machine's real audio outputs for the sound output: the sound card over
// RtAudio, the null device and the WAV recorder.
//
// Thread rules: UI thread only.

#include "platform/DispositivoDeAudio.h"

namespace zunda::platform {

DispositivosDeSaida dispositivosDoSistema();

}  // namespace zunda::platform
