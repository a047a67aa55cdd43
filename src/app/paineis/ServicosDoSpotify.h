#pragma once
// What the Spotify client needs from the outside world, put together for the
// window program: libcurl, OpenSSL, the loopback listener, the keyring (with a
// private file where none answers) and the default browser.
//
// Thread rules: UI thread only.

#include <memory>

#include "platform/Clock.h"
#include "platform/CofreComReserva.h"
#include "platform/Dispatcher.h"
#include "platform/KeyValueStore.h"
#include "platform/curl/ClienteHttpCurl.h"
#include "platform/openssl/CriptoOpenSsl.h"
#include "platform/sistema/EscutaDeVoltaPosix.h"
#include "spotify/Spotify.h"

namespace zunda::app {

class ServicosDoSpotify {
public:
    ServicosDoSpotify(platform::Dispatcher& ui, platform::Clock& clock, platform::KeyValueStore& config);
    spotify::Spotify& cliente() { return cliente_; }
    // One line when the tokens had to go to the private file; empty otherwise.
    std::string avisoDoCofre() const { return cofre_.aviso(); }

private:
    platform::ClienteHttpCurl http_;
    platform::CriptoOpenSsl cripto_;
    platform::EscutaDeVoltaPosix escuta_;
    platform::CofreComReserva cofre_;
    spotify::Spotify cliente_;  // last: goes first, before what it uses
};

}  // namespace zunda::app
