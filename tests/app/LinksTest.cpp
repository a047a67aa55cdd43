// The one way out to the default browser: what passes and what is refused.
// Qt's own URL handlers stand in for the system, so nothing is ever launched.
#include "app/Links.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>

namespace {

class Navegador : public QObject {
    Q_OBJECT
public:
    QList<QUrl> abertos;
public Q_SLOTS:
    void abrir(const QUrl& url) { abertos << url; }
};

const char* const kEsquemas[] = {"http", "https", "mailto",   "tel",     "file",  "javascript", "data",
                                 "ftp",  "smb",   "zunda-dj", "spotify", "about", "vbscript",   "chrome"};

}  // namespace

TEST(Links, OnlyWebMailAndPhoneAddressesLeaveTheProgram) {
    Navegador navegador;
    for (const char* e : kEsquemas)
        QDesktopServices::setUrlHandler(QString::fromLatin1(e), &navegador, "abrir");

    const char* const permitidos[] = {
        "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC",
        "http://example.com",
        "HTTPS://Example.com/caminho",
        "https://www.beatport.com/search?q=Daft%20Punk%20%E2%80%93%20One%20More%20Time",
        "mailto:contato@zunda.com.br?subject=Zunda%20DJ",
        "tel:+5511999999999",
    };
    const char* const recusados[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "data:text/html,%3Cb%3Eoi%3C/b%3E",
        "ftp://example.com/musica",
        "smb://servidor/pasta",
        "zunda-dj://abrir",
        "spotify:track:4uLU6hMC",
        "about:blank",
        "vbscript:msgbox",
        "chrome://settings",
        "https://",
        "http:///sem-host",
        "mailto:",
        "tel:",
        "/relativo/a/nada",
        "",
        "https://exa mple.com",
        " https://example.com",
    };
    for (const char* e : permitidos) {
        navegador.abertos.clear();
        EXPECT_TRUE(zunda::app::abrirLink(QString::fromUtf8(e))) << e;
        ASSERT_EQ(navegador.abertos.size(), 1) << e;
        EXPECT_EQ(navegador.abertos[0], QUrl::fromEncoded(QByteArray(e))) << e;
    }
    navegador.abertos.clear();
    for (const char* e : recusados) {
        EXPECT_FALSE(zunda::app::abrirLink(QString::fromUtf8(e))) << e;
        EXPECT_FALSE(zunda::app::abrirLink(QUrl(QString::fromUtf8(e)))) << e;
        EXPECT_FALSE(zunda::app::linkPermitido(QUrl(QString::fromUtf8(e)))) << e;
    }
    EXPECT_TRUE(navegador.abertos.isEmpty()) << navegador.abertos.first().toString().toStdString();

    for (const char* e : kEsquemas)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(e));
}

#include "LinksTest.moc"
