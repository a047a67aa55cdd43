// The whole program started as zunda-dj starts it, on a stand-in sound card
// (a null device with the channels a case asks for), a fake MIDI system, a
// keyring in memory and data and settings folders of the test's own: the
// hooks, a load through them, the side panels, the output selector, the
// layout of a narrow window and the collection read after the window shows.
#include "app/Programa.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Achar.h"
#include "ArquivosDeAudio.h"
#include "Sinais.h"
#include "SistemaMidiFalso.h"
#include "TempDir.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/colecao/DelegadoDaColecao.h"
#include "app/colecao/ModeloDaColecao.h"
#include "app/teclado/AjudaDoTeclado.h"
#include "engine/AudioContext.h"
#include "engine/SaidaDeSom.h"
#include "engine/deck/Deck.h"
#include "library/Biblioteca.h"
#include "library/banco/BancoDeFaixas.h"
#include "platform/Pastas.h"
#include "platform/rtaudio/DispositivosDoSistema.h"
#include "platform/sqlite/BancoSqlite.h"
#include "spotify/Spotify.h"

namespace zunda::app {
namespace {

using testing::achar;

// An environment variable set for one test and put back afterwards.
class Variavel {
public:
    Variavel(const char* nome, const std::optional<std::string>& valor) : nome_(nome) {
        if (const char* antes = std::getenv(nome)) antes_ = antes;
        if (valor) {
            ::setenv(nome, valor->c_str(), 1);
        } else {
            ::unsetenv(nome);
        }
    }
    ~Variavel() {
        if (antes_) {
            ::setenv(nome_, antes_->c_str(), 1);
        } else {
            ::unsetenv(nome_);
        }
    }
    Variavel(const Variavel&) = delete;
    Variavel& operator=(const Variavel&) = delete;

private:
    const char* nome_;
    std::optional<std::string> antes_;
};

struct ProgramaDeTeste {
    // `canais`: what the stand-in sound card offers.
    explicit ProgramaDeTeste(int canais, OpcoesDeInicio opcoes = {}) : canais_(canais), opcoes_(std::move(opcoes)) {
        // One stored track, in the database the program opens, before it starts.
        const std::filesystem::path musica = dir.path() / "Strobe.wav";
        const auto x = testing::clickTrack(128, 4, 44100, 0.25);
        testing::gravar(musica, testing::wav16({x, x}, 44100));
        library::Faixa f;
        f.chave = "Strobe.wav|" + std::to_string(std::filesystem::file_size(musica)) + "|1";
        f.caminho = musica.string();
        f.arquivo = "Strobe.wav";
        f.titulo = "Strobe";
        f.artista = "deadmau5";
        f.estado = library::kPronta;
        f.bpm = 128;
        f.primeiroMs = 250;
        f.duracao = 4;
        f.ordem = 1;
        std::filesystem::create_directories(platform::pastaDeDados());
        library::BancoDeFaixas::abrir(platform::caminhoDoBanco())->guardar(f);

        iniciar();
    }
    ~ProgramaDeTeste() { programa.reset(); }

    // Starts the program (again, over the same data folder after a close).
    void iniciar() {
        programa.reset();
        Programa::Plataforma p;
        p.dispositivos = platform::dispositivosDoSistema();
        p.dispositivos.abrirPlaca = [nulo = p.dispositivos.abrirNulo, canais = canais_](double taxa, std::string&) {
            return nulo(canais, taxa);
        };
        // The card as the program asks for it: a JACK server at 48 kHz, anything else unknown.
        p.dispositivos.abrirPlacaCom = [this, nulo = p.dispositivos.abrirNulo](
                                           double taxa, const platform::OpcoesDaPlaca& o, std::string&) {
            aberturas.push_back(o);
            return nulo(canais_, taxa);
        };
        p.dispositivos.taxaDaPlaca = [this](const platform::OpcoesDaPlaca& o) {
            taxasPedidas.push_back(o);
            return o.interface == "jack" ? 48000.0 : 0.0;
        };
        p.midi = [e = midi] { return std::make_unique<testing::SistemaMidiFalso>(e); };
        p.chaveiro = [] { return std::make_unique<platform::CofreNaMemoria>(); };
        p.executavel = dir.path() / "zunda-dj";
        programa.emplace(opcoes_, std::move(p));
    }

    JanelaPrincipal& janela() { return programa->janela(); }
    const Ganchos& g() { return *programa->ganchos(); }
    QFrame* painel(const char* id) { return achar<QFrame>(janela(), id); }
    void clicar(const char* id) { QTest::mouseClick(achar<QPushButton>(janela(), id), Qt::LeftButton); }
    // The side panel showing now, by id; "" with none.
    QString aberto() {
        QString r;
        for (const char* id : {"painelControladora", "painelPendrive", "painelSpotify"}) {
            if (painel(id)->isVisible()) r += QString::fromLatin1(id);
        }
        return r;
    }
    // A booth column's place in the window.
    QRect lugar(const char* id) {
        QWidget* w = achar<QWidget>(janela(), id);
        return QRect(w->mapTo(&janela(), QPoint(0, 0)), w->size());
    }

    // Both decks loaded with the stored track, once the collection is in.
    void carregarOsDois() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return g().bib->faixas().size() == 1; }, 10000));
        for (int n = 1; n <= 2; ++n) {
            std::optional<std::string> erro;
            g().carregar(n, g().bib->faixas()[0], [&](const std::string& e) { erro = e; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return erro.has_value(); }, 10000));
            ASSERT_EQ(*erro, "");
        }
    }
    // Answers the next modal question with `botao` as soon as it shows.
    static void responder(QMessageBox::StandardButton botao, int* perguntas) {
        QTimer::singleShot(0, [botao, perguntas] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa) return;
            ++*perguntas;
            QTest::mouseClick(caixa->button(botao), Qt::LeftButton);
        });
    }

    int canais_;
    OpcoesDeInicio opcoes_;
    testing::TempDir dir;
    Variavel api{"ZUNDA_AUDIO_API", std::nullopt};
    Variavel periodo{"ZUNDA_AUDIO_PERIODO", std::nullopt};
    std::vector<platform::OpcoesDaPlaca> aberturas;  // abrirPlacaCom's options, in order
    std::vector<platform::OpcoesDaPlaca> taxasPedidas;
    Variavel dados{"ZUNDA_DADOS", std::nullopt};
    Variavel xdgDados{"XDG_DATA_HOME", (dir.path() / "dados").string()};
    Variavel xdgConfig{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    std::shared_ptr<testing::SistemaMidiFalso::Estado> midi = std::make_shared<testing::SistemaMidiFalso::Estado>();
    std::optional<Programa> programa;
};

TEST(Programa, StartsWholeWithTheHooksPublishedAndTheCollectionReadAfterTheWindowShows) {
    ProgramaDeTeste t(2);
    ASSERT_NE(t.programa->ganchos(), nullptr) << "published by the end of start-up";
    const Ganchos& g = t.g();
    EXPECT_TRUE(g.spotify && g.mostrarPlaylist && g.bib && g.A && g.B && g.cdj1 && g.cdj2 && g.djm && g.ctrl &&
                g.carregar && g.montarPendrive && g.lerPdb && g.ctx);
    EXPECT_EQ(g.ctx->sampleRate(), 44100);
    EXPECT_NE(g.A, g.B);
    EXPECT_EQ(g.A->range(), 16);
    EXPECT_TRUE(t.janela().isVisible());
    EXPECT_TRUE(t.programa->laco().rodando()) << "the frame loop runs once start-up ends";

    // The window showed before the stored collection came in: it is read on a
    // thread of its own and only the UI thread's loop takes it in.
    EXPECT_TRUE(g.bib->faixas().empty());
    EXPECT_TRUE(g.bib->restaurando());
    EXPECT_EQ(achar<QLabel>(t.janela(), "avisoColecao")->text(), "Lendo a coleção...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.bib->faixas().size() == 1; }, 10000));
    EXPECT_EQ(achar<QLabel>(t.janela(), "pBib")->text(), "1 músicas · 1 analisadas");
    EXPECT_TRUE(achar<QLabel>(t.janela(), "avisoColecao")->isHidden());

    // carregar(2, record) puts the record on deck B and leaves deck A alone.
    std::optional<std::string> erro;
    g.carregar(2, g.bib->faixas()[0], [&](const std::string& e) { erro = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return erro.has_value(); }, 10000));
    EXPECT_EQ(*erro, "");
    ASSERT_TRUE(g.B->track());
    EXPECT_EQ(g.B->track()->name, "Strobe");
    EXPECT_DOUBLE_EQ(g.B->track()->bpm, 128);
    EXPECT_FALSE(g.A->track());

    // A native program has no sound to unlock: the bubble never shows, not even after a click.
    auto* ligar = achar<QPushButton>(t.janela(), "ligar");
    QTest::mouseClick(t.janela().centralWidget(), Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_TRUE(ligar->isHidden());
}

TEST(Programa, OptionFourOfTheOutputSelectorFollowsTheDevicesChannels) {
    for (const int canais : {2, 4}) {
        ProgramaDeTeste t(canais);
        auto* saida = achar<QComboBox>(t.janela(), "saida");
        auto* modelo = qobject_cast<QStandardItemModel*>(saida->model());
        ASSERT_TRUE(modelo);
        ASSERT_EQ(saida->count(), 3);
        EXPECT_EQ(saida->itemData(1).toInt(), 4);
        EXPECT_EQ(modelo->item(1)->isEnabled(), canais >= 4) << canais << " channels";
        EXPECT_EQ(saida->itemData(2).toInt(), engine::MotorDeAudio::kDividido);
        EXPECT_TRUE(modelo->item(2)->isEnabled()) << "split headphones on any card of two outputs or more";
        EXPECT_EQ(achar<QLabel>(t.janela(), "pSaida")->text(), "Saída 2 canais");
        EXPECT_EQ(t.programa->saida().canaisDoDispositivo(), canais);
    }
}

TEST(Programa, SidePanelsSwitchCloseAndRepaintOnEverySwitch) {
    ProgramaDeTeste t(2);
    EXPECT_EQ(t.aberto(), "");
    t.clicar("bControladora");
    EXPECT_EQ(t.aberto(), "painelControladora");
    t.clicar("bPendrive");
    EXPECT_EQ(t.aberto(), "painelPendrive") << "another button switches";
    t.clicar("bPendrive");
    EXPECT_EQ(t.aberto(), "") << "the open panel's button closes it";

    // Every switch repaints all three, the hidden ones too: the Spotify
    // panel's Client ID field shows what the client now holds.
    t.g().spotify->definirClientId("0123456789abcdef0123456789abcdef");
    EXPECT_NE(achar<QLineEdit>(t.janela(), "spId")->text(), "0123456789abcdef0123456789abcdef");
    t.clicar("bControladora");
    EXPECT_EQ(achar<QLineEdit>(t.janela(), "spId")->text(), "0123456789abcdef0123456789abcdef");

    // "×" closes its own panel.
    t.clicar("bSpotify");
    EXPECT_EQ(t.aberto(), "painelSpotify");
    QPushButton* fechar = nullptr;
    for (auto* b : t.painel("painelSpotify")->findChildren<QPushButton*>()) {
        if (b->text() == "×") fechar = b;
    }
    ASSERT_TRUE(fechar);
    QTest::mouseClick(fechar, Qt::LeftButton);
    EXPECT_EQ(t.aberto(), "");

    // Esc closes the open one.
    t.clicar("bPendrive");
    t.janela().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.janela()));
    QTest::keyClick(&t.janela(), Qt::Key_Escape);
    EXPECT_EQ(t.aberto(), "");
}

TEST(Programa, ANarrowWindowPutsTheBoothInOneColumnMixerFirst) {
    OpcoesDeInicio opcoes;
    opcoes.tamanho = TamanhoDaJanela{850, 960};
    ProgramaDeTeste t(2, opcoes);
    QApplication::processEvents();
    ASSERT_EQ(t.janela().width(), 850);
    EXPECT_TRUE(t.janela().estreita());
    const QRect djm = t.lugar("djm"), cdj1 = t.lugar("cdj1"), cdj2 = t.lugar("cdj2");
    EXPECT_LT(djm.bottom(), cdj1.top()) << "the mixer first";
    EXPECT_LT(cdj1.bottom(), cdj2.top());
    EXPECT_EQ(djm.left(), cdj1.left());
    EXPECT_EQ(cdj1.left(), cdj2.left());
    EXPECT_GT(djm.width(), 700) << "one column takes the width";
    t.clicar("bPendrive");
    EXPECT_EQ(t.painel("painelPendrive")->width(), 850 - 24);
    EXPECT_EQ(t.painel("painelPendrive")->x(), 12);

    // Wide again: three columns, CDJ 1, DJM, CDJ 2 side by side, and the panel back to 420 px.
    t.janela().resize(1500, 960);
    QApplication::processEvents();
    EXPECT_FALSE(t.janela().estreita());
    const QRect l1 = t.lugar("cdj1"), lm = t.lugar("djm"), l2 = t.lugar("cdj2");
    EXPECT_EQ(l1.top(), lm.top());
    EXPECT_LT(l1.right(), lm.left());
    EXPECT_LT(lm.right(), l2.left());
    EXPECT_EQ(t.painel("painelPendrive")->width(), 420);
}

TEST(Programa, DAndLStartTheDecksFromAnyWidgetButTheSearchBoxTypesThem) {
    ProgramaDeTeste t(2);
    t.carregarOsDois();
    const Ganchos& g = t.g();
    auto* busca = achar<QLineEdit>(t.janela(), "busca");
    // Wherever the focus is -- the list, a header button, the booth -- D and L play.
    for (const char* id : {"lista", "bImportar", "cdj1"}) {
        SCOPED_TRACE(id);
        QWidget* w = achar<QWidget>(t.janela(), id);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_D);
        EXPECT_TRUE(g.A->playing());
        QTest::keyClick(w, Qt::Key_L);
        EXPECT_TRUE(g.B->playing());
        QTest::keyClick(w, Qt::Key_D);
        QTest::keyClick(w, Qt::Key_L);
        EXPECT_FALSE(g.A->playing());
        EXPECT_FALSE(g.B->playing());
    }
    // Ctrl+F goes to the search box; there D and L are letters.
    QTest::keyClick(achar<QWidget>(t.janela(), "lista"), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(busca->hasFocus());
    QTest::keyClicks(busca, "dl");
    EXPECT_EQ(busca->text(), "dl");
    EXPECT_FALSE(g.A->playing());
    EXPECT_FALSE(g.B->playing());
    // Esc leaves the box and the keys play again.
    QTest::keyClick(busca, Qt::Key_Escape);
    EXPECT_FALSE(busca->hasFocus());
    QTest::keyClick(t.janela().centralWidget(), Qt::Key_L);
    EXPECT_TRUE(g.B->playing());

    // Closing while a deck plays asks; Cancel keeps the window, Close closes it.
    int perguntas = 0;
    ProgramaDeTeste::responder(QMessageBox::Cancel, &perguntas);
    QTest::keyClick(t.janela().centralWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(perguntas, 1);
    EXPECT_TRUE(t.janela().isVisible());
    ProgramaDeTeste::responder(QMessageBox::Close, &perguntas);
    QTest::keyClick(t.janela().centralWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(perguntas, 2);
    EXPECT_FALSE(t.janela().isVisible());
}

TEST(Programa, CtrlZBringsBackATrackTakenOutWithTheDeleteKey) {
    ProgramaDeTeste t(2);
    const Ganchos& g = t.g();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.bib->faixas().size() == 1; }, 10000));
    auto* lista = achar<QTableView>(t.janela(), "lista");
    const auto faixa = g.bib->faixas()[0];
    faixa->hotCues = {{2, 1500, "Drop"}};
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                      lista->visualRect(lista->model()->index(0, ModeloDaColecao::cTitulo)).center());
    int perguntas = 0;
    ProgramaDeTeste::responder(QMessageBox::Yes, &perguntas);
    QTest::keyClick(lista, Qt::Key_Delete);
    EXPECT_EQ(perguntas, 1);
    ASSERT_TRUE(g.bib->faixas().empty());
    QTest::keyClick(lista, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(g.bib->faixas().size(), 1u);
    EXPECT_EQ(g.bib->faixas()[0], faixa);
    EXPECT_EQ(g.bib->faixas()[0]->hotCues.size(), 1u);
    EXPECT_TRUE(achar<QLabel>(t.janela(), "avisoColecao")->text().startsWith("Desfeito: “Strobe” de volta"));

    // A hot cue deleted with Shift on its key comes back the same way.
    t.carregarOsDois();
    ASSERT_TRUE(g.A->hotCues()[1].has_value());
    const double onde = *g.A->hotCues()[1];
    QTest::keyClick(lista, Qt::Key_W, Qt::ShiftModifier);
    EXPECT_FALSE(g.A->hotCues()[1].has_value());
    QTest::keyClick(lista, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(g.A->hotCues()[1].has_value());
    EXPECT_DOUBLE_EQ(*g.A->hotCues()[1], onde);
    EXPECT_EQ(g.bib->faixas()[0]->hotCues.size(), 1u) << "back in the record too";
}

TEST(Programa, TheSplitterAndAChangedKeyAreRememberedAcrossRestarts) {
    OpcoesDeInicio opcoes;
    opcoes.tamanho = TamanhoDaJanela{1500, 960};
    ProgramaDeTeste t(2, opcoes);
    QApplication::processEvents();
    auto divisao = [&] { return achar<QSplitter>(t.janela(), "divisao"); };
    const int navegadorAntes = divisao()->sizes()[1];
    // Drag the handle 150 px up: the browser grows.
    QWidget* alca = divisao()->handle(1);
    const QPoint meio = alca->rect().center();
    QTest::mousePress(alca, Qt::LeftButton, {}, meio);
    // The handle follows the pointer: each move is from where it is now.
    QTest::mouseMove(alca, meio - QPoint(0, 75));
    QTest::mouseMove(alca, meio - QPoint(0, 75));
    QTest::mouseRelease(alca, Qt::LeftButton, {}, meio);
    const int navegadorDepois = divisao()->sizes()[1];
    EXPECT_NEAR(navegadorDepois, navegadorAntes + 150, 2);
    const double parteDepois = t.janela().parteDoNavegador();

    // F1, a click on PLAY/PAUSE's key of CDJ 1, and Y in its place.
    QTest::keyClick(t.janela().centralWidget(), Qt::Key_F1);
    auto* ajuda = achar<AjudaDoTeclado>(t.janela(), "ajuda");
    ASSERT_TRUE(ajuda->isVisible());
    QTableWidget* tabela = ajuda->tabela();
    const QRect celula = tabela->visualItemRect(tabela->item(0, AjudaDoTeclado::kColunaDaTecla));
    QTest::mouseClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
    ASSERT_EQ(ajuda->capturando(), 0);
    QTest::keyClick(tabela, Qt::Key_Y);
    EXPECT_EQ(tabela->item(0, AjudaDoTeclado::kColunaDaTecla)->text(), "Y");
    QTest::keyClick(tabela, Qt::Key_Escape);
    EXPECT_FALSE(ajuda->isVisible());

    t.iniciar();
    QApplication::processEvents();
    // The same share of the height (a pixel or two of the header's estimate aside).
    EXPECT_NEAR(t.janela().parteDoNavegador(), parteDepois, 0.01);
    EXPECT_GT(t.janela().parteDoNavegador(), 0.45) << "not the first start's 36 %";
    t.carregarOsDois();
    QTest::keyClick(t.janela().centralWidget(), Qt::Key_D);
    EXPECT_FALSE(t.g().A->playing()) << "D is no longer PLAY";
    QTest::keyClick(t.janela().centralWidget(), Qt::Key_Y);
    EXPECT_TRUE(t.g().A->playing());
}

TEST(Programa, TheChosenInterfaceAndPeriodOpenTheCardOnTheNextStart) {
    ProgramaDeTeste t(2);
    ASSERT_EQ(t.taxasPedidas, std::vector<platform::OpcoesDaPlaca>{platform::OpcoesDaPlaca{}});
    EXPECT_TRUE(t.aberturas.empty()) << "the default options take the plain opening";
    auto escolher = [&](const char* id, const QVariant& valor) {
        auto* c = achar<QComboBox>(t.janela(), id);
        const int i = c->findData(valor);
        ASSERT_GE(i, 0) << id;
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
    };
    escolher("interface", QStringLiteral("jack"));
    escolher("periodo", 128);
    const platform::OpcoesDaPlaca jack{"jack", 128};
    ASSERT_EQ(t.programa->saida().opcoesDaPlaca(), jack);

    t.aberturas.clear();
    t.taxasPedidas.clear();
    t.iniciar();
    EXPECT_EQ(t.taxasPedidas, std::vector<platform::OpcoesDaPlaca>{jack});
    EXPECT_EQ(t.aberturas, std::vector<platform::OpcoesDaPlaca>{jack});
    EXPECT_EQ(t.g().ctx->sampleRate(), 48000) << "built at the rate of the card it opens";
    EXPECT_EQ(achar<QComboBox>(t.janela(), "interface")->currentData().toString(), "jack");
    EXPECT_EQ(achar<QComboBox>(t.janela(), "periodo")->currentData().toInt(), 128);

    // For one run the environment speaks instead; what is stored stays.
    {
        Variavel api{"ZUNDA_AUDIO_API", "pulse"};
        t.taxasPedidas.clear();
        t.iniciar();
        EXPECT_EQ(t.taxasPedidas, (std::vector<platform::OpcoesDaPlaca>{{"", 128}}));
    }
    t.taxasPedidas.clear();
    t.iniciar();
    EXPECT_EQ(t.taxasPedidas, std::vector<platform::OpcoesDaPlaca>{jack});
}

// Another program holding the database (as a full disk or a read-only folder
// would, for the root user this suite may run as) refuses the splitter's
// write: the notice line says the settings were not stored, and the next
// write that goes through takes the notice away.
TEST(Programa, ASettingsWriteThatFailsShowsInTheNoticeLineUntilOneIsStoredAgain) {
    ProgramaDeTeste t(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.g().bib->faixas().size() == 1; }, 10000));
    QLabel* aviso = achar<QLabel>(t.janela(), "avisoColecao");
    auto soltarAlca = [&] {
        QWidget* alca = achar<QSplitter>(t.janela(), "divisao")->handle(1);
        QTest::mouseRelease(alca, Qt::LeftButton, {}, alca->rect().center());
    };
    {
        platform::BancoSqlite outro(platform::caminhoDoBanco());
        outro.exec("BEGIN EXCLUSIVE");
        soltarAlca();
        ASSERT_TRUE(QTest::qWaitFor([&] { return aviso->isVisible(); }, 15000)) << "no notice";
        EXPECT_TRUE(aviso->text().contains(QStringLiteral("guardar os ajustes"))) << aviso->text().toStdString();
        outro.exec("ROLLBACK");
    }
    soltarAlca();  // told as refused: the failure's own write, not made
    soltarAlca();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !aviso->isVisible(); }, 15000)) << aviso->text().toStdString();
}

TEST(Programa, AStepThatFailsSaysWhy) {
    OpcoesDeInicio opcoes;
    opcoes.gravar = "/nao/existe/set.wav";
    try {
        ProgramaDeTeste t(2, opcoes);
        ADD_FAILURE() << "started without its recording file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("set.wav"), std::string::npos) << e.what();
    }
}

TEST(Programa, CtrlZBringsBackTheFirstHotCueDeletedOnATrackFromOutsideTheCollection) {
    testing::TempDir fora;
    const std::filesystem::path musica = fora.path() / "De fora.wav";
    const auto x = testing::clickTrack(120, 4, 44100, 0.5);
    testing::gravar(musica, testing::wav16({x, x}, 44100));
    OpcoesDeInicio opcoes;
    opcoes.deck1 = musica.string();
    ProgramaDeTeste t(2, opcoes);
    const Ganchos& g = t.g();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.A->track() && g.A->track()->file == musica; }, 10000));
    QWidget* alvo = t.janela().centralWidget();
    QTest::keyClick(alvo, Qt::Key_Q);
    ASSERT_TRUE(g.A->hotCues()[0].has_value());
    const double onde = *g.A->hotCues()[0];
    QTest::keyClick(alvo, Qt::Key_Q, Qt::ShiftModifier);
    ASSERT_FALSE(g.A->hotCues()[0].has_value());
    QTest::keyClick(alvo, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(g.A->hotCues()[0].has_value());
    EXPECT_DOUBLE_EQ(*g.A->hotCues()[0], onde);
}

}  // namespace
}  // namespace zunda::app
