#include "app/paineis/ServicosDoSpotify.h"

#include "app/Links.h"
#include "platform/Pastas.h"
#include "platform/qt/CofreQtKeychain.h"
#include "platform/sistema/CofreEmArquivo.h"

#ifndef ZUNDA_SPOTIFY_CLIENT_ID
#define ZUNDA_SPOTIFY_CLIENT_ID ""
#endif

namespace zunda::app {

namespace {

spotify::Configuracao configuracao(platform::KeyValueStore& config) {
    spotify::Configuracao padrao;
    padrao.clientIdPadrao = ZUNDA_SPOTIFY_CLIENT_ID;
    return spotify::lerConfiguracao(config, padrao);
}

}  // namespace

ServicosDoSpotify::ServicosDoSpotify(platform::Dispatcher& ui, platform::Clock& clock, platform::KeyValueStore& config)
    : http_(ui),
      escuta_(ui),
      cofre_(std::make_unique<platform::CofreQtKeychain>(),
             std::make_unique<platform::CofreEmArquivo>(platform::pastaDeDados())),
      cliente_(
          spotify::Spotify::Dependencias{http_, cofre_, config, clock, cripto_, escuta_,
                                         [](const std::string& url) { return abrirLink(QString::fromStdString(url)); },
                                         nullptr},
          configuracao(config)) {}

}  // namespace zunda::app
