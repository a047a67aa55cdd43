// zunda-dj: the desktop program.
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/JanelaPrincipal.h"
#include "app/OpcoesDeInicio.h"
#include "app/QtClock.h"
#include "app/QtDispatcher.h"
#include "app/paineis/ServicosDoSpotify.h"
#include "engine/AudioContext.h"
#include "engine/SaidaDeSom.h"
#include "library/Biblioteca.h"
#include "library/banco/BancoDeFaixas.h"
#include "platform/Pastas.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"
#include "platform/rtaudio/DispositivosDoSistema.h"
#include "platform/sqlite/SqliteKeyValueStore.h"
#include "platform/taglib/LeitorTagLib.h"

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
    // The audio context at 44,100 Hz and the output: the sound card, or the
    // null device with --mudo or when no card opens (not an error).
    zunda::engine::AudioContext ctx;
    zunda::engine::SaidaDeSom saida(ctx, zunda::platform::dispositivosDoSistema());
    const std::string erroDeSaida = saida.iniciar({opcoes.mudo, opcoes.gravar.value_or(std::string())});
    if (!erroDeSaida.empty()) {
        std::fprintf(stderr, "não consegui abrir o Zunda DJ: %s\n", erroDeSaida.c_str());
        return 1;
    }
    try {
        QApplication app(argc, argv);
        // Qt adopts the user's locale; numbers we format and parse ("128.0",
        // mappings, files) must keep the decimal point whatever it is.
        std::setlocale(LC_NUMERIC, "C");
        QApplication::setApplicationName(QStringLiteral("Zunda DJ"));
        QApplication::setApplicationVersion(QStringLiteral("0.1.1"));
        QApplication::setOrganizationName(QStringLiteral("Zunda Produções"));

        JanelaPrincipal janela(opcoes.mudo);
        janela.mostrarSaida(QString::fromStdString(saida.textoDaPilula()));

        // Declared after the window so they go before it (their timers and jobs live on it).
        QtDispatcher ui(&janela);
        QtClock relogio(&janela);
        zunda::library::Biblioteca::Opcoes opcoesDaColecao;
        opcoesDaColecao.abrirBanco = &zunda::library::BancoDeFaixas::abrir;
        opcoesDaColecao.decodificador = std::make_shared<zunda::platform::DecodificadorFFmpeg>(44100);
        opcoesDaColecao.etiquetas = std::make_shared<zunda::platform::LeitorTagLib>();
        zunda::library::Biblioteca colecao(ui, opcoesDaColecao);
        colecao.restaurar();
        // Settings sit beside the collection; without the database they last this run only.
        std::unique_ptr<zunda::platform::KeyValueStore> config;
        try {
            config = std::make_unique<zunda::platform::SqliteKeyValueStore>(zunda::platform::caminhoDoBanco());
        } catch (const std::exception&) {
            config = std::make_unique<zunda::platform::MemoryKeyValueStore>();
        }
        ServicosDoSpotify servicosDoSpotify(ui, relogio, *config);
        PainelSpotify::Ligacoes ligacoes;
        ligacoes.colecao = [&colecao] { return colecao.faixas(); };
        ligacoes.abrirLink = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
        ligacoes.escolherOndeSalvar = [&janela](const QString& sugestao) {
            const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
            return QFileDialog::getSaveFileName(&janela, QStringLiteral("Salvar a lista do que falta"),
                                                pasta + QLatin1Char('/') + sugestao, QStringLiteral("CSV (*.csv)"));
        };
        ligacoes.avisoDoCofre = [&servicosDoSpotify] { return servicosDoSpotify.avisoDoCofre(); };
        PainelSpotify* painelSpotify = janela.instalarSpotify(servicosDoSpotify.cliente(), ligacoes);
        // The keyring may answer after the panel was opened: read the playlists then.
        servicosDoSpotify.cliente().carregar([painelSpotify] {
            painelSpotify->pintarSpotify();
            if (painelSpotify->isVisible()) painelSpotify->aoAbrir();
        });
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
        const int rc = QApplication::exec();
        // The audio thread stops before the window and what it renders go away.
        saida.parar();
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "não consegui abrir o Zunda DJ: %s\n", e.what());
        return 1;
    }
}
