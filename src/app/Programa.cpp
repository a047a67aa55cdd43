#include "app/Programa.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "analysis/Analyzer.h"
#include "app/BarraDeAtualizacao.h"
#include "app/CargaDeLinha.h"
#include "app/ControladoraDoPrograma.h"
#include "app/JanelaPrincipal.h"
#include "app/Links.h"
#include "app/QtClock.h"
#include "app/QtDispatcher.h"
#include "app/ServicosDeAtualizacao.h"
#include "app/cabine/Cabine.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/cabine/PaineisDaCabine.h"
#include "app/colecao/Colecao.h"
#include "app/colecao/NavegadorDaColecao.h"
#include "app/paineis/PainelControladora.h"
#include "app/paineis/PainelPendrive.h"
#include "app/paineis/PainelSpotify.h"
#include "app/paineis/ServicosDoSpotify.h"
#include "app/teclado/TeclasDaJanela.h"
#include "devices/NXS2.h"
#include "engine/AjustesDeSom.h"
#include "engine/AudioContext.h"
#include "engine/SaidaDeSom.h"
#include "library/banco/BancoDeFaixas.h"
#include "platform/KeyValueStore.h"
#include "platform/Pastas.h"
#include "platform/Vivo.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"
#include "platform/rtaudio/DispositivosDoSistema.h"
#include "platform/rtmidi/SistemaRtMidi.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"
#include "platform/sqlite/SqliteKeyValueStore.h"
#include "platform/taglib/LeitorTagLib.h"

namespace zunda::app {

namespace {

// Settings (the tempo cache, Spotify's, the update's) sit beside the
// collection; when the database cannot be opened the program still plays,
// remembering them only while it runs.
std::unique_ptr<platform::KeyValueStore> abrirAjustes() {
    try {
        // Settings change while the decks play (a learnt control, the export's players): the
        // disk is written by the store's own worker, never by the window's thread.
        return std::make_unique<platform::AjustesSemEsperar>(
            std::make_unique<platform::SqliteKeyValueStore>(platform::caminhoDoBanco()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zunda-dj: %s; os tempos analisados não serão lembrados\n", e.what());
        return std::make_unique<platform::MemoryKeyValueStore>();
    }
}

// Where the DJ left the handle between the booth and the browser.
constexpr const char* kChaveDaDivisao = "rezodiz.janela.divisao";

// Stores the browser's share of the height when the DJ lets go of the
// handle: one write per drag, and a share, so that a smaller window shows
// both sides as the DJ left them.
class GuardaDaDivisao final : public QObject {
public:
    GuardaDaDivisao(JanelaPrincipal& janela, platform::KeyValueStore& ajustes)
        : QObject(janela.divisao()), janela_(janela), ajustes_(ajustes) {
        for (int i = 1; i < janela.divisao()->count(); ++i)
            janela.divisao()->handle(i)->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease &&
            !ajustes_.set(kChaveDaDivisao, QString::number(janela_.parteDoNavegador(), 'f', 4).toStdString()))
            std::fprintf(stderr, "zunda-dj: não consegui guardar a divisão da janela: %s\n",
                         ajustes_.lastError().c_str());
        return QObject::eventFilter(alvo, e);
    }

private:
    JanelaPrincipal& janela_;
    platform::KeyValueStore& ajustes_;
};

void lembrarDivisao(JanelaPrincipal& janela, platform::KeyValueStore& ajustes) {
    if (const auto guardada = ajustes.get(kChaveDaDivisao)) {
        bool ok = false;
        const double parte = QString::fromStdString(*guardada).toDouble(&ok);
        // A value of another form (an older build's) leaves the first start's division.
        if (ok && parte > 0 && parte < 1) janela.dividirPelaAltura(parte);
    }
    new GuardaDaDivisao(janela, ajustes);
}

QString salvarEmDownloads(QWidget* pai, const QString& titulo, const QString& sugestao, const QString& filtro) {
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QFileDialog::getSaveFileName(pai, titulo, pasta + QLatin1Char('/') + sugestao, filtro);
}

}  // namespace

// Declared in the order they must outlive one another: the sound and what
// the audio thread reads first, the window and its panels (which hold on to
// everything above them) last.
struct Programa::Partes {
    Partes(platform::DispositivosDeSaida dispositivos, bool mudo)
        : ajustes(abrirAjustes()),
          som(engine::AjustesDeSom::ler(*ajustes)),
          placa(placaDestaVez(som.placa)),
          ctx(taxaDoSom(dispositivos, mudo, placa)),
          saida(ctx, std::move(dispositivos)) {}
    // No failed write is told to the window once it starts to go.
    ~Partes() {
        vivo.encerrar();
        if (auto* s = dynamic_cast<platform::AjustesSemEsperar*>(ajustes.get())) s->seguirFalhas(nullptr);
    }
    Partes(const Partes&) = delete;
    Partes& operator=(const Partes&) = delete;

    // The card as the DJ last chose it, save what ZUNDA_AUDIO_API or
    // ZUNDA_AUDIO_PERIODO ask for this run: the device reads them where the
    // options keep their defaults.
    static platform::OpcoesDaPlaca placaDestaVez(platform::OpcoesDaPlaca guardada) {
        const auto pedido = [](const char* nome) {
            const char* v = std::getenv(nome);
            return v && *v;
        };
        if (pedido("ZUNDA_AUDIO_API")) guardada.interface.clear();
        if (pedido("ZUNDA_AUDIO_PERIODO")) guardada.periodo = platform::OpcoesDaPlaca{}.periodo;
        return guardada;
    }

    // The sound is built at the card's own rate (a JACK server's, often 48 kHz),
    // which takes no other; muted, or when the card does not say, at 44.1 kHz.
    static double taxaDoSom(const platform::DispositivosDeSaida& d, bool mudo, const platform::OpcoesDaPlaca& placa) {
        const double taxa = !mudo && d.taxaDaPlaca ? d.taxaDaPlaca(placa) : 0;
        return taxa >= 8000 && taxa <= 384000 ? taxa : engine::kSampleRate;
    }

    // Read before the sound is built: it is built for the card they name.
    std::unique_ptr<platform::KeyValueStore> ajustes;
    engine::AjustesDeSom som;
    platform::OpcoesDaPlaca placa;  // this run's, as the card is opened at start-up
    engine::AudioContext ctx;
    engine::SaidaDeSom saida;
    QObject ancora;
    QtClock relogio{&ancora};
    QtDispatcher despachante{&ancora};
    std::unique_ptr<analysis::Analyzer> analisador;
    std::unique_ptr<platform::DecodificadorFFmpeg> decodificador;
    // Its destruction stops the sound before the decks and the mixer go.
    std::unique_ptr<Cabine> cabine;
    platform::SistemaDeArquivosPosix arquivos;
    std::unique_ptr<Colecao> colecao;
    std::unique_ptr<ControladoraDoPrograma> controladora;
    std::unique_ptr<ServicosDoSpotify> spotify;
    std::unique_ptr<ServicosDeAtualizacao> atualizacoes;
    std::unique_ptr<JanelaPrincipal> janela;
    std::unique_ptr<LacoDeQuadros> laco;
    std::unique_ptr<PaineisDaCabine> paineis;
    std::unique_ptr<NavegadorDaColecao> navegador;
    std::unique_ptr<TeclasDaJanela> teclas;
    PainelControladora* painelControladora = nullptr;  // the window's
    PainelSpotify* painelSpotify = nullptr;            // the window's
    std::unique_ptr<CargaDeLinha> carga;
    std::optional<Ganchos> ganchos;
    std::optional<std::filesystem::path> relancarCom;

    // Runs `f` once the stored collection is in (at once when it is).
    void quandoRestaurada(std::function<void()> f) {
        if (colecao->biblioteca.restaurando()) {
            aoRestaurar.push_back(std::move(f));
        } else {
            f();
        }
    }
    std::vector<std::function<void()>> aoRestaurar;
    platform::Vivo vivo;  // for the settings' failures posted to the window
};

Programa::Plataforma Programa::doSistema() {
    Plataforma p;
    p.dispositivos = platform::dispositivosDoSistema();
    p.midi = [] { return std::make_unique<platform::SistemaRtMidi>(); };
    p.executavel = QApplication::applicationFilePath().toStdString();
    return p;
}

Programa::Programa(const OpcoesDeInicio& opcoes, Plataforma plataforma)
    : p_(std::make_unique<Partes>(std::move(plataforma.dispositivos), opcoes.mudo)) {
    iniciar(opcoes, plataforma);
    atenderLinhaDeComando(opcoes);
}

Programa::~Programa() = default;

const Ganchos* Programa::ganchos() const {
    return p_->ganchos ? &*p_->ganchos : nullptr;
}

JanelaPrincipal& Programa::janela() {
    return *p_->janela;
}

LacoDeQuadros& Programa::laco() {
    return *p_->laco;
}

engine::SaidaDeSom& Programa::saida() {
    return p_->saida;
}

const std::optional<std::filesystem::path>& Programa::relancarCom() const {
    return p_->relancarCom;
}

void Programa::iniciar(const OpcoesDeInicio& opcoes, Plataforma& plataforma) {
    Partes& p = *p_;
    // The window's regions, empty and hidden, for everything below to mount into.
    p.janela = std::make_unique<JanelaPrincipal>(opcoes.mudo);
    if (opcoes.tamanho) {
        p.janela->usarTamanho(QSize(opcoes.tamanho->largura, opcoes.tamanho->altura));
    } else {
        p.janela->caberNaTela();
    }
    p.laco = std::make_unique<LacoDeQuadros>(p.janela.get());
    p.laco->seguirOPisca(p.relogio, devices::kPiscaMs);

    // The audio context at the card's rate and its output in 2-channel mode: the
    // sound card, or the null device with --mudo or when no card opens (not an
    // error). Only a recording file that cannot be written stops here.
    const std::string erroDeSaida = p.saida.iniciar({opcoes.mudo, opcoes.gravar.value_or(std::string()), p.placa});
    if (!erroDeSaida.empty()) throw std::runtime_error(erroDeSaida);
    lembrarDivisao(*p.janela, *p.ajustes);
    p.analisador = std::make_unique<analysis::Analyzer>(*p.ajustes, p.despachante);

    // The booth: decks A and B (range 16), the mixer between them feeding the
    // buses, a player on each deck, mounted into the three columns. Nothing
    // waits to be unlocked: the sound runs as soon as the device opens, so the
    // window keeps the sound bubble hidden.
    p.decodificador = std::make_unique<platform::DecodificadorFFmpeg>(static_cast<int>(p.ctx.sampleRate()));
    p.cabine = std::make_unique<Cabine>(p.saida, p.relogio, p.despachante, *p.decodificador);
    p.paineis = std::make_unique<PaineisDaCabine>(*p.janela, *p.cabine, *p.laco);
    p.janela->mostrarSaida(QString::fromStdString(p.saida.textoDaPilula()));

    // The collection and its view: the table, the strips, import, and the
    // drive panel over the same records.
    library::Biblioteca::Opcoes opcoesDaColecao;
    opcoesDaColecao.abrirBanco = &library::BancoDeFaixas::abrir;
    opcoesDaColecao.guardarCopia = &library::BancoDeFaixas::guardarCopiaBoa;
    opcoesDaColecao.comoVoltarACopia = &library::BancoDeFaixas::comoVoltarACopia;
    opcoesDaColecao.decodificador = std::make_shared<platform::DecodificadorFFmpeg>(44100);
    opcoesDaColecao.etiquetas = std::make_shared<platform::LeitorTagLib>();
    p.colecao = std::make_unique<Colecao>(p.despachante, *p.cabine, *p.decodificador, std::move(opcoesDaColecao),
                                          p.arquivos, p.ajustes.get());
    p.navegador = std::make_unique<NavegadorDaColecao>(*p.janela, *p.colecao, *p.cabine, *p.laco);
    // A settings write that fails (a full disk, a read-only folder) shows in
    // the notice line, whichever caller made it and whether it looked or not.
    if (auto* s = dynamic_cast<platform::AjustesSemEsperar*>(p.ajustes.get())) {
        s->seguirFalhas([d = &p.despachante, n = p.navegador.get(), vivo = p.vivo.sinal()](const std::string& falha) {
            d->post([n, vivo, falha] {
                if (vivo) n->avisarDosAjustes(falha);
            });
        });
    }

    // The sound settings: the keylock's quality on both decks, the automatic
    // gain on every load from the collection.
    const auto aplicarSom = [&p] {
        p.cabine->A.setKeylockQualidade(p.som.keylock);
        p.cabine->B.setKeylockQualidade(p.som.keylock);
        p.colecao->carregador.definirGanhoAutomatico(p.som.ganhoAutomatico, p.som.referenciaLufs);
    };
    aplicarSom();

    // The controller over the booth, the first factory mapping active, not
    // connected until the user asks; it selects and loads through the
    // browser's own view. Its lights follow the players' lamps, fresh once
    // they have drawn. Its panel carries the output selector.
    if (!plataforma.midi) throw std::runtime_error("sem sistema MIDI");
    p.controladora = std::make_unique<ControladoraDoPrograma>(*p.cabine, p.colecao->controlavel, *p.ajustes,
                                                              plataforma.midi(), p.despachante, p.relogio);
    p.laco->adicionar(LacoDeQuadros::Etapa::faixas, [c = p.controladora.get()] { c->acenderLuzes(); });
    JanelaPrincipal* janela = p.janela.get();
    PainelControladora::Ligacoes ligacoesDaControladora;
    ligacoesDaControladora.pilula = janela->pilulaControladora();
    ligacoesDaControladora.mostrarSaida = [janela](const QString& texto) { janela->mostrarSaida(texto); };
    ligacoesDaControladora.escolherMapa = [janela] {
        return QFileDialog::getOpenFileName(janela, QStringLiteral("Importar mapeamento"), QDir::homePath(),
                                            QStringLiteral("Mapas de controladora (*.xml *.json *.tsi *.csv);;"
                                                           "Todos os arquivos (*)"));
    };
    ligacoesDaControladora.escolherOndeSalvar = [janela](const QString& sugestao) {
        return salvarEmDownloads(janela, QStringLiteral("Salvar mapa"), sugestao,
                                 QStringLiteral("Mapa do Zunda DJ (*.json)"));
    };
    ligacoesDaControladora.lerSom = [&p] { return p.som; };
    ligacoesDaControladora.mudarSom = [&p, aplicarSom](const engine::AjustesDeSom& a) {
        p.som = a;
        aplicarSom();
        // Not stored (a full disk): it holds until the program closes.
        (void)a.gravar(*p.ajustes);
    };
    p.painelControladora = new PainelControladora(*p.controladora, p.saida, ligacoesDaControladora);
    // The keyboard over the whole window, with its help overlay.
    p.teclas = std::make_unique<TeclasDaJanela>(*janela, *p.cabine, *p.colecao, *p.navegador, p.controladora->tabela(),
                                                *p.ajustes);
    janela->instalarControladora(p.painelControladora);
    // The card's late buffers show in the pill as they happen.
    auto* pilulaDaSaida = new QTimer(janela);
    QObject::connect(pilulaDaSaida, &QTimer::timeout, janela, [&p, janela, ultimo = std::string()]() mutable {
        std::string texto = p.saida.textoDaPilula();
        if (texto == ultimo) return;
        ultimo = texto;
        janela->mostrarSaida(QString::fromStdString(texto));
    });
    pilulaDaSaida->start(500);

    // Spotify: its panel, matching against the collection, and the sign-in
    // kept from the last run. The keyring may answer after the panel was
    // opened: the playlists are read then.
    p.spotify = std::make_unique<ServicosDoSpotify>(p.despachante, p.relogio, *p.ajustes,
                                                    plataforma.chaveiro ? plataforma.chaveiro() : nullptr);
    PainelSpotify::Ligacoes ligacoes;
    ligacoes.colecao = [c = p.colecao.get()] { return c->biblioteca.faixas(); };
    ligacoes.abrirLink = [](const QString& url) { abrirLink(url); };
    ligacoes.guardarComoPlaylist = [c = p.colecao.get()](const PlaylistParaOPendrive& lista) {
        return guardarComoPlaylist(c->biblioteca, lista);
    };
    ligacoes.escolherOndeSalvar = [janela](const QString& sugestao) {
        return salvarEmDownloads(janela, QStringLiteral("Salvar a lista do que falta"), sugestao,
                                 QStringLiteral("CSV (*.csv)"));
    };
    ligacoes.avisoDoCofre = [s = p.spotify.get()] { return s->avisoDoCofre(); };
    p.painelSpotify = janela->instalarSpotify(p.spotify->cliente(), ligacoes);
    p.spotify->cliente().carregar([painel = QPointer<PainelSpotify>(p.painelSpotify)] {
        if (!painel) return;
        painel->pintarSpotify();
        if (painel->isVisible()) painel->aoAbrir();
    });

    // The update check, once, never awaited; an installed update quits the
    // event loop so that the new version starts in this process's place.
    p.atualizacoes = std::make_unique<ServicosDeAtualizacao>(p.despachante, *p.ajustes, plataforma.executavel,
                                                             [&p](const std::filesystem::path& programa) {
                                                                 p.relancarCom = programa;
                                                                 QApplication::quit();
                                                             });
    procurarAtualizacao(p.atualizacoes->atualizador(), *janela);

    // The header buttons and the "×" of the side panels are the window's
    // own; the output selector offers 4 channels only on a device that has
    // them (its panel painted that on creation). Now the first paint, and the
    // window shows with the collection still empty.
    p.colecao->modelo.pintarLista();
    p.painelControladora->pintarControladora();
    p.navegador->pendrive->pintarPendrive();
    janela->show();

    // The stored collection is read on a thread of its own, so a large one
    // never holds up the first frame; it fills the list when it arrives.
    p.colecao->biblioteca.restaurarSemEsperar([&p](int) {
        for (auto& f : std::exchange(p.aoRestaurar, {}))
            f();
    });

    p.laco->iniciar();

    // Closing while a deck is on air asks first.
    janela->motivoParaPerguntarAoFechar = [&p] {
        const bool a = p.cabine->A.playing(), b = p.cabine->B.playing();
        if (a && b) return QStringLiteral("Os dois CDJs estão tocando.");
        if (a || b) return QStringLiteral("O CDJ %1 está tocando.").arg(a ? 1 : 2);
        return QString();
    };

    Ganchos g;
    g.spotify = &p.spotify->cliente();
    g.mostrarPlaylist = [painel = p.painelSpotify](const std::string& nome,
                                                   const std::vector<spotify::FaixaDoSpotify>& faixas) {
        painel->mostrarPlaylist(nome, faixas);
    };
    g.bib = &p.colecao->biblioteca;
    g.A = &p.cabine->A;
    g.B = &p.cabine->B;
    g.cdj1 = &p.cabine->cdj1;
    g.cdj2 = &p.cabine->cdj2;
    g.djm = &p.cabine->djm;
    g.ctrl = &p.controladora->ctrl();
    g.carregar = [c = p.colecao.get()](int deck, std::shared_ptr<library::Faixa> faixa,
                                       std::function<void(const std::string&)> feito) {
        c->carregador.carregar(deck, std::move(faixa), std::move(feito));
    };
    g.montarPendrive = &drive::montarPendrive;
    g.lerPdb = &drive::lerPdb;
    g.ctx = &p.ctx;
    p.ganchos = std::move(g);
}

void Programa::atenderLinhaDeComando(const OpcoesDeInicio& opcoes) {
    Partes& p = *p_;
    p.carga = std::make_unique<CargaDeLinha>(*p.cabine, *p.analisador, p.despachante, [](const std::string& erro) {
        std::fprintf(stderr, "zunda-dj: %s\n", erro.c_str());
    });
    p.carga->usarColecao([c = p.colecao.get()](int n, const std::filesystem::path& arquivo, auto feito) {
        return c->carregarArquivo(n, arquivo, std::move(feito));
    });
    // A file of the collection loads as its record: wait for the records.
    auto carregarDecks = [&p, opcoes] {
        if (opcoes.deck1) p.carga->carregar(1, *opcoes.deck1, opcoes.tocar);
        if (opcoes.deck2) p.carga->carregar(2, *opcoes.deck2, opcoes.tocar);
    };
    auto capturar = [&p, opcoes] {
        if (!opcoes.captura) return;
        const QString destino = QString::fromStdString(*opcoes.captura);
        p.carga->quandoTerminar([&p, destino] {
            // A few frames first, so that what the loads changed is drawn.
            QTimer::singleShot(150, p.janela.get(), [&p, destino] {
                p.laco->quadro();
                if (!p.janela->grab().save(destino, "PNG")) {
                    std::fprintf(stderr, "não consegui gravar a captura em %s\n", destino.toLocal8Bit().constData());
                    QApplication::exit(1);
                    return;
                }
                QApplication::exit(0);
            });
        });
    };
    // Work under the window, for the frame benchmark: an import of a folder
    // and, while there is something ready, one export after another.
    auto trabalhar = [&p, opcoes] {
        Colecao& c = *p.colecao;
        if (opcoes.importar) c.importacao.importar({std::filesystem::path(*opcoes.importar)});
        if (!opcoes.exportar) return;
        auto* vez = new QTimer(p.janela.get());
        QObject::connect(vez, &QTimer::timeout, [&c, destino = std::filesystem::path(*opcoes.exportar)] {
            if (c.exportacao.gravando() || c.biblioteca.prontas().empty()) return;
            c.exportacao.usarColecaoToda();
            c.exportacao.mesmoAssim = true;  // a bench folder is no FAT32 stick
            c.exportacao.exportar(destino);
        });
        vez->start(1000);
    };
    p.quandoRestaurada([carregarDecks, capturar, trabalhar] {
        carregarDecks();
        capturar();
        trabalhar();
    });
    if (opcoes.medirQuadros) p.laco->medirEm(*opcoes.medirQuadros);
    if (opcoes.sairApos) {
        const auto ms = static_cast<int>(std::lround(std::min(*opcoes.sairApos * 1000, 2e9)));
        QTimer::singleShot(ms, p.janela.get(), [] { QApplication::exit(0); });
    }
}

}  // namespace zunda::app
