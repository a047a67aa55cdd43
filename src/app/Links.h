#pragma once
// The one place the program hands an address to the system's default browser
// (store links, help, the Spotify sign-in). Only http, https, mailto and tel
// leave the program: an address that came from a web answer and says file:,
// javascript:, data: or some application's own scheme is refused, since the
// system would open it with whatever program claims it.
//
// Thread rules: UI thread only.

#include <QString>
#include <QUrl>

namespace zunda::app {

// http or https with a host, mailto or tel with something after the colon.
bool linkPermitido(const QUrl& url);
// Opens `url` in the default browser; false when refused or the system could not.
bool abrirLink(const QUrl& url);
// The same for an encoded address as the web services give it ("https://…%20…");
// one that is not a well-formed address is refused.
bool abrirLink(const QString& enderecoCodificado);

}  // namespace zunda::app
