// zunda-dj: the desktop program. The command line is read here; everything
// else starts in Programa, in its order.
#include <QApplication>
#include <QIcon>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Estilo.h"
#include "app/OpcoesDeInicio.h"
#include "app/Programa.h"
#include "app/ServicosDeAtualizacao.h"
#include "platform/VersaoDoPrograma.h"

namespace {

constexpr const char* kSemTela = "O Zunda DJ precisa de uma tela; sem ela, use o zunda-cli (zunda-cli --help).\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace zunda::app;
    std::vector<std::string> args(argv + 1, argv + argc);
    const OpcoesDeInicio opcoes = lerOpcoes(args, std::getenv("ZUNDA_MUDO"));
    if (opcoes.ajuda) {
        std::puts(kUso);
        return 0;
    }
    if (opcoes.versao) {
        std::printf("zunda-dj %s\n", zunda::platform::versao());
        return 0;
    }
    if (!opcoes.erro.empty()) {
        std::fprintf(stderr, "zunda-dj: %s\n%s\n", opcoes.erro.c_str(), kUso);
        return 2;
    }
    if (!haTela(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        std::fputs(kSemTela, stderr);
        return 2;
    }
    // Set when an installed update asks for the new version to start in this process's place.
    std::optional<std::filesystem::path> relancarCom;
    try {
        // A display that is named but does not answer (DISPLAY of a server that
        // is gone) makes Qt give up with a fatal message: the same words as no
        // display at all, and an ordinary exit, instead of an abort.
        qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
            if (tipo != QtFatalMsg) {
                std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
                return;
            }
            std::fputs(kSemTela, stderr);
            std::_Exit(2);
        });
        QApplication app(argc, argv);
        qInstallMessageHandler(nullptr);
        // Qt adopts the user's locale; numbers we format and parse ("128.0",
        // mappings, files) must keep the decimal point whatever it is.
        std::setlocale(LC_NUMERIC, "C");
        QApplication::setApplicationName(QStringLiteral("Zunda DJ"));
        QApplication::setApplicationVersion(QString::fromLatin1(zunda::platform::versao()));
        QApplication::setOrganizationName(QStringLiteral("Zunda Produções"));
        // The installed menu entry and icon (packaging/): desktops match the window to them by this name.
        QGuiApplication::setDesktopFileName(QStringLiteral("br.com.zunda.ZundaDJ"));
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("br.com.zunda.ZundaDJ")));
        // Not an error: without Debian's qt6-translations-l10n Qt's own dialogs stay in English.
        if (!aplicarAparencia()) std::fputs("zunda-dj: sem as traduções do Qt (qt6-translations-l10n)\n", stderr);

        Programa programa(opcoes, Programa::doSistema());
        // Leaving the loop ends in the destructors: the booth stops the
        // sound first, which closes a recording as a complete WAV.
        const int rc = QApplication::exec();
        relancarCom = programa.relancarCom();
        if (!relancarCom) return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "não consegui abrir o Zunda DJ: %s\n", e.what());
        return 1;
    }
    // Everything above is gone (the sound, the database): the new version starts in this process's place.
    return relancar(*relancarCom, args);
}
