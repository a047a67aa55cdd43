#pragma once
// What the chosen players read, checked before anything is written: the drive's
// file system, and per track its container, codec, sample rate and bit depth.
// A drive the players cannot mount, or a song they show as unplayable, is found
// out at home, not in the booth.
//
// Thread rules: any thread (pure functions).

#include <optional>
#include <string>
#include <string_view>

#include "platform/Decodificador.h"

namespace zunda::drive {

// Player generations: "antigos" (CDJ-2000NXS, CDJ-900NXS and the CDJ-2000 and
// CDJ-900 before them), "nxs2" (CDJ-2000NXS2, CDJ-TOUR1), "3000" (CDJ-3000).
enum class Aparelhos { antigos, nxs2, cdj3000 };

// The generation named as the command line and the stored setting name it.
std::optional<Aparelhos> aparelhosDoNome(std::string_view nome);
std::string_view nomeDosAparelhos(Aparelhos a);
// As a sentence names them: "CDJ-2000NXS e anteriores", "CDJ-2000NXS2", "CDJ-3000".
std::string_view descricaoDosAparelhos(Aparelhos a);

struct ProblemaDoSistema {
    bool impede = false;  // the players cannot read such a drive: nothing is written unless the user insists
    std::string texto;    // in Portuguese, naming the file system
};

// Nothing when the players read a drive of this kind (platform::Volume::tipo).
// A note that does not stop the export for a folder that is no drive the players
// read at all (the computer's own disk): it can still be copied to one.
std::optional<ProblemaDoSistema> conferirSistemaDeArquivos(std::string_view tipo, Aparelhos a);

// Why the players cannot play a file of this format ("FLAC não toca no
// CDJ-2000NXS e anteriores", "96 kHz: o CDJ-2000NXS toca WAV até 48 kHz"), or
// nothing when they can.
std::optional<std::string> conferirFormato(const platform::FormatoDeAudio& f, Aparelhos a);

}  // namespace zunda::drive
