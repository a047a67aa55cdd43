// zunda-dj: the desktop program.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/JanelaPrincipal.h"
#include "app/OpcoesDeInicio.h"

int main(int argc, char** argv) {
    using namespace zunda::app;
    std::vector<std::string> args(argv + 1, argv + argc);
    const OpcoesDeInicio opcoes = lerOpcoes(args, std::getenv("ZUNDA_MUDO"));
    if (opcoes.ajuda) {
        std::puts("uso: zunda-dj [--mudo] [--gravar ARQUIVO.wav] [--captura ARQUIVO.png]");
        return 0;
    }
    if (!opcoes.erro.empty()) {
        std::fprintf(stderr, "zunda-dj: %s\nuso: zunda-dj [--mudo] [--gravar ARQUIVO.wav] [--captura ARQUIVO.png]\n",
                     opcoes.erro.c_str());
        return 2;
    }
    if (!haTela(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        std::fputs("O Zunda DJ precisa de uma tela; sem ela, use o zunda-cli (zunda-cli --help).\n", stderr);
        return 2;
    }
    try {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Zunda DJ"));
        QApplication::setApplicationVersion(QStringLiteral("0.1.1"));
        QApplication::setOrganizationName(QStringLiteral("Zunda Produções"));

        JanelaPrincipal janela(opcoes.mudo);
        janela.show();

        if (opcoes.captura) {
            const QString destino = QString::fromStdString(*opcoes.captura);
            QTimer::singleShot(300, &janela, [&janela, destino] {
                if (!janela.grab().save(destino, "PNG")) {
                    std::fprintf(stderr, "não consegui gravar a captura em %s\n", destino.toLocal8Bit().constData());
                    QApplication::exit(1);
                    return;
                }
                QApplication::exit(0);
            });
        }
        return QApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "não consegui abrir o Zunda DJ: %s\n", e.what());
        return 1;
    }
}
