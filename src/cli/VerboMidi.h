#pragma once
// zunda-cli midi portas [--banco ARQ] [--json]: the MIDI inputs and outputs
// of the machine, each input with the mapping that recognises it.
// zunda-cli midi monitor [--mapa ARQUIVO] [--banco ARQ] [--json]: every
// message that arrives, with the action it decodes to under the recognised
// mapping (or the one of ARQUIVO), until Ctrl+C.
//
// A DJ checks a controller with them without opening the window. The learned
// mapping is read from the program's settings (or the database of --banco)
// when that file exists; nothing is created.
//
// Thread rules: the calling thread, which is the monitor's UI thread.

#include <functional>
#include <memory>

#include "cli/Verbos.h"
#include "platform/SistemaMidi.h"

namespace zunda::cli {

using FabricaDeMidi = std::function<std::unique_ptr<platform::SistemaMidi>()>;

// `midi`: the MIDI system (RtMidi in the program, a fake in tests).
// `aoOuvir`: called once the monitor hears its ports, before it waits for
// messages (tests feed messages and interrupt it there).
Verbo verboMidi(FabricaDeMidi midi, std::function<void()> aoOuvir = {});

}  // namespace zunda::cli
