#pragma once
// What the program's own tests reach once start-up has finished, for runs with
// no controller and no real folder: the Spotify client and a way to show a
// simulated playlist, the collection, the decks, the device models, the
// controller, the loader onto a deck, the drive's file set and the reading of
// an export.pdb, and the audio context. Everything points into the running
// program and lives as long as it does.
//
// Thread rules: UI thread only, like what it points to.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "drive/Pdb.h"
#include "drive/Pendrive.h"
#include "library/Faixa.h"
#include "spotify/Registros.h"

namespace zunda::engine {
class AudioContext;
class Deck;
}  // namespace zunda::engine
namespace zunda::devices {
class DJM900;
class NXS2;
}  // namespace zunda::devices
namespace zunda::library {
class Biblioteca;
}
namespace zunda::controller {
class Controladora;
}
namespace zunda::spotify {
class Spotify;
}

namespace zunda::app {

struct Ganchos {
    spotify::Spotify* spotify = nullptr;
    // Matches a playlist against the collection and shows it in the Spotify panel.
    std::function<void(const std::string& nome, const std::vector<spotify::FaixaDoSpotify>& faixas)> mostrarPlaylist;
    library::Biblioteca* bib = nullptr;
    engine::Deck* A = nullptr;
    engine::Deck* B = nullptr;
    devices::NXS2* cdj1 = nullptr;
    devices::NXS2* cdj2 = nullptr;
    devices::DJM900* djm = nullptr;
    controller::Controladora* ctrl = nullptr;
    // Loads a collection record onto deck 1 or 2; `feito` gets "" or why it failed.
    std::function<void(int deck, std::shared_ptr<library::Faixa> faixa, std::function<void(const std::string&)> feito)>
        carregar;
    std::vector<drive::ArquivoDoPendrive> (*montarPendrive)(const std::vector<library::Faixa>&,
                                                            const drive::OpcoesPendrive&) = nullptr;
    drive::ResumoPdb (*lerPdb)(std::span<const std::uint8_t>) = nullptr;
    engine::AudioContext* ctx = nullptr;
};

}  // namespace zunda::app
