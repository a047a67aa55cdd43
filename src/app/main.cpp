// zunda-dj: the desktop program. Start-up in order: the command line, the
// audio context and its output, then the booth (decks, mixer, players), the
// window with the booth's panels, the frame loop, and the command line's loads.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Analyzer.h"
#include "app/BarraDeAtualizacao.h"
#include "app/CargaDeLinha.h"
#include "app/ControladoraDoPrograma.h"
#include "app/JanelaPrincipal.h"
#include "app/Links.h"
#include "app/OpcoesDeInicio.h"
#include "app/QtClock.h"
#include "app/QtDispatcher.h"
#include "app/ServicosDeAtualizacao.h"
#include "app/cabine/Cabine.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/cabine/PaineisDaCabine.h"
#include "app/colecao/Colecao.h"
#include "app/colecao/NavegadorDaColecao.h"
#include "app/paineis/PainelControladora.h"
#include "app/paineis/ServicosDoSpotify.h"
#include "engine/AudioContext.h"
#include "engine/SaidaDeSom.h"
#include "library/Biblioteca.h"
#include "library/banco/BancoDeFaixas.h"
#include "platform/KeyValueStore.h"
#include "platform/Pastas.h"
#include "platform/Version.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"
#include "platform/rtaudio/DispositivosDoSistema.h"
#include "platform/rtmidi/RtMidiBackend.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"
#include "platform/sqlite/SqliteKeyValueStore.h"
#include "platform/taglib/LeitorTagLib.h"

namespace {

// Settings (the tempo cache, Spotify's) sit beside the collection; when the
// database cannot be opened the program still plays, remembering them only
// while it runs.
std::unique_ptr<zunda::platform::KeyValueStore> abrirAjustes() {
    try {
        return std::make_unique<zunda::platform::SqliteKeyValueStore>(zunda::platform::caminhoDoBanco());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zunda-dj: %s; os tempos analisados não serão lembrados\n", e.what());
        return std::make_unique<zunda::platform::MemoryKeyValueStore>();
    }
}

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
    // Set when an installed update asks for the new version to start in this process's place.
    std::optional<std::filesystem::path> relancarCom;
    try {
        QApplication app(argc, argv);
        // Qt adopts the user's locale; numbers we format and parse ("128.0",
        // mappings, files) must keep the decimal point whatever it is.
        std::setlocale(LC_NUMERIC, "C");
        QApplication::setApplicationName(QStringLiteral("Zunda DJ"));
        QApplication::setApplicationVersion(QString::fromLatin1(zunda::platform::versao()));
        QApplication::setOrganizationName(QStringLiteral("Zunda Produções"));
        // The installed menu entry and icon (packaging/): desktops match the window to them by this name.
        QGuiApplication::setDesktopFileName(QStringLiteral("br.com.zunda.ZundaDJ"));
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("br.com.zunda.ZundaDJ")));

        // The UI thread's clock and the workers' way back to it.
        QObject ancora;
        QtClock relogio(&ancora);
        QtDispatcher despachante(&ancora);
        const auto ajustes = abrirAjustes();
        zunda::analysis::Analyzer analisador(*ajustes, despachante);

        // Declared before the window: it outlives the panels, and its
        // destruction stops the sound before anything the audio thread reads.
        const zunda::platform::DecodificadorFFmpeg decodificador(static_cast<int>(ctx.sampleRate()));
        Cabine cabine(saida, relogio, despachante, decodificador);

        // The collection beside the booth, also before the window: its panels
        // hold on to it. The Spotify panel matches against it.
        zunda::library::Biblioteca::Opcoes opcoesDaColecao;
        opcoesDaColecao.abrirBanco = &zunda::library::BancoDeFaixas::abrir;
        opcoesDaColecao.decodificador = std::make_shared<zunda::platform::DecodificadorFFmpeg>(44100);
        opcoesDaColecao.etiquetas = std::make_shared<zunda::platform::LeitorTagLib>();
        zunda::platform::SistemaDeArquivosPosix arquivos;
        Colecao colecao(despachante, cabine, decodificador, opcoesDaColecao, arquivos, ajustes.get());

        // The controller over the booth, not connected until the user asks; it
        // outlives the window, whose panel listens to it. It selects and loads
        // through the same view as the browser.
        ControladoraDoPrograma controladora(cabine, colecao.controlavel, *ajustes,
                                            std::make_unique<zunda::platform::RtMidiBackend>(), despachante, relogio);

        JanelaPrincipal janela(opcoes.mudo);
        janela.mostrarSaida(QString::fromStdString(saida.textoDaPilula()));
        LacoDeQuadros laco(&janela);
        const PaineisDaCabine paineis(janela, cabine, laco);
        const NavegadorDaColecao navegador(janela, colecao, cabine, laco);
        // The controller's lights follow the players' lamps, fresh once they have drawn.
        laco.adicionar(LacoDeQuadros::Etapa::faixas, [&controladora] { controladora.acenderLuzes(); });
        // The empty list is painted; now what the store keeps.
        colecao.biblioteca.restaurar();

        PainelControladora::Ligacoes ligacoesDaControladora;
        ligacoesDaControladora.pilula = janela.pilulaControladora();
        ligacoesDaControladora.mostrarSaida = [&janela](const QString& texto) { janela.mostrarSaida(texto); };
        ligacoesDaControladora.escolherMapa = [&janela] {
            return QFileDialog::getOpenFileName(&janela, QStringLiteral("Importar mapeamento"), QDir::homePath(),
                                                QStringLiteral("Mapas de controladora (*.xml *.json *.tsi *.csv);;"
                                                               "Todos os arquivos (*)"));
        };
        ligacoesDaControladora.escolherOndeSalvar = [&janela](const QString& sugestao) {
            const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
            return QFileDialog::getSaveFileName(&janela, QStringLiteral("Salvar mapa"),
                                                pasta + QLatin1Char('/') + sugestao,
                                                QStringLiteral("Mapa do Zunda DJ (*.json)"));
        };
        janela.instalarControladora(new PainelControladora(controladora, saida, ligacoesDaControladora));

        ServicosDoSpotify servicosDoSpotify(despachante, relogio, *ajustes);
        PainelSpotify::Ligacoes ligacoes;
        ligacoes.colecao = [&colecao] { return colecao.biblioteca.faixas(); };
        ligacoes.abrirLink = [](const QString& url) { abrirLink(url); };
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
        laco.iniciar();

        CargaDeLinha carga(cabine, analisador, despachante,
                           [](const std::string& erro) { std::fprintf(stderr, "zunda-dj: %s\n", erro.c_str()); });
        carga.usarColecao([&colecao](int n, const std::filesystem::path& arquivo, auto feito) {
            return colecao.carregarArquivo(n, arquivo, std::move(feito));
        });
        if (opcoes.deck1) carga.carregar(1, *opcoes.deck1, opcoes.tocar);
        if (opcoes.deck2) carga.carregar(2, *opcoes.deck2, opcoes.tocar);

        // The update check, once, never awaited; an installed update quits the loop to relaunch.
        ServicosDeAtualizacao atualizacoes(despachante, *ajustes, QApplication::applicationFilePath().toStdString(),
                                           [&relancarCom](const std::filesystem::path& programa) {
                                               relancarCom = programa;
                                               QApplication::quit();
                                           });
        procurarAtualizacao(atualizacoes.atualizador(), janela);

        if (opcoes.captura) {
            const QString destino = QString::fromStdString(*opcoes.captura);
            carga.quandoTerminar([&janela, &laco, destino] {
                // A few frames first, so that what the loads changed is drawn.
                QTimer::singleShot(150, &janela, [&janela, &laco, destino] {
                    laco.quadro();
                    if (!janela.grab().save(destino, "PNG")) {
                        std::fprintf(stderr, "não consegui gravar a captura em %s\n",
                                     destino.toLocal8Bit().constData());
                        QApplication::exit(1);
                        return;
                    }
                    QApplication::exit(0);
                });
            });
        }
        if (opcoes.sairApos) {
            const auto ms = static_cast<int>(std::lround(std::min(*opcoes.sairApos * 1000, 2e9)));
            QTimer::singleShot(ms, &janela, [] { QApplication::exit(0); });
        }
        // Leaving the loop ends in the destructors: the booth stops the
        // sound first, which closes a recording as a complete WAV.
        const int rc = QApplication::exec();
        if (!relancarCom) return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "não consegui abrir o Zunda DJ: %s\n", e.what());
        return 1;
    }
    // Everything above is gone (the sound, the database): the new version starts in this process's place.
    return relancar(*relancarCom, args);
}
