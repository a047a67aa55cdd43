#include "app/Links.h"

#include <QDesktopServices>

namespace zunda::app {

bool linkPermitido(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) return false;
    const QString esquema = url.scheme().toLower();
    if (esquema == QLatin1String("http") || esquema == QLatin1String("https")) return !url.host().isEmpty();
    if (esquema == QLatin1String("mailto") || esquema == QLatin1String("tel")) return !url.path().isEmpty();
    return false;
}

bool abrirLink(const QUrl& url) {
    return linkPermitido(url) && QDesktopServices::openUrl(url);
}

bool abrirLink(const QString& enderecoCodificado) {
    return abrirLink(QUrl::fromEncoded(enderecoCodificado.toUtf8(), QUrl::StrictMode));
}

}  // namespace zunda::app
