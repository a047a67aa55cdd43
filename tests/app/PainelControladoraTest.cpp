// The controller in the window: the booth, the wiring and the panel over a
// fake MIDI system. Buttons and table rows are pressed by their pixels; what
// the actions do is measured on the decks, the mixer's model, its drawing and
// its sound.
#include "app/paineis/PainelControladora.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <cmath>
#include <fstream>

#include "CabineDeTeste.h"
#include "PresetMixxx.h"
#include "SistemaMidiFalso.h"
#include "TempDir.h"
#include "app/ControladoraDoPrograma.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/cabine/PaineisDaCabine.h"
#include "app/cabine/PainelDJM900.h"
#include "app/cabine/PainelNXS2.h"
#include "app/paineis/MonitorMidi.h"
#include "app/paineis/TabelaDeAprender.h"
#include "controller/Mapa.h"
#include "devices/TabelasDJM900.h"
#include "engine/djm/LeisDjm.h"

namespace zunda::app {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::porta;

constexpr int kEsperaMs = 10000;  // a safety net for a worker that never answers, not a measure

const devices::djm::Entrada& faderDoCanal1() {
    for (const devices::djm::Entrada& e : devices::djm::REGISTRO())
        if (e.id == "fader" && e.canal == 1) return e;
    throw std::runtime_error("sem fader");
}

// A sound card that never pulls: the controller's own with four outputs, or
// a two-output one that counts its late buffers, as a JACK or ALSA card does.
class PlacaParada final : public platform::DispositivoDeAudio {
public:
    explicit PlacaParada(int canais) : canais_(canais) {}
    bool start(platform::ChamadaDeAudio&) override { return true; }
    void stop() override {}
    int channels() const override { return canais_; }
    double sampleRate() const override { return 44100; }
    int bufferFrames() const override { return 256; }
    std::string name() const override { return canais_ == 4 ? "Placa da controladora" : "system"; }
    std::string erro() const override { return {}; }
    bool contaFalhas() const override { return canais_ == 2; }
    std::uint64_t falhas() const override { return falhas_; }
    std::uint64_t falhas_ = 0;

private:
    int canais_;
};

class PainelControladoraTest : public ::testing::Test {
protected:
    void SetUp() override { montar(c.saida); }

    void montar(engine::SaidaDeSom& saida) {
        paineis.reset();
        laco.reset();
        janela.reset();
        controladora = std::make_unique<ControladoraDoPrograma>(
            c.cabine, colecao, ajustes, std::make_unique<testing::SistemaMidiFalso>(midi), c.despachante, relogio);
        janela = std::make_unique<JanelaPrincipal>(false);
        laco = std::make_unique<LacoDeQuadros>(janela.get());
        paineis = std::make_unique<PaineisDaCabine>(*janela, c.cabine, *laco);
        PainelControladora::Ligacoes l;
        l.pilula = janela->pilulaControladora();
        l.mostrarSaida = [this](const QString& t) { janela->mostrarSaida(t); };
        l.escolherMapa = [this] { return abrir; };
        l.escolherOndeSalvar = [this](const QString& s) {
            sugestao = s;
            return salvarEm;
        };
        painel = new PainelControladora(*controladora, saida, l);
        janela->instalarControladora(painel);
        janela->show();
        clicar<QPushButton>("bControladora");
        QApplication::processEvents();
    }

    template <typename T>
    T* achar(const char* id) {
        T* w = janela->findChild<T*>(QString::fromLatin1(id));
        if (!w) throw std::runtime_error(std::string("no widget #") + id);
        return w;
    }
    template <typename T>
    void clicar(const char* id) {
        T* w = achar<T>(id);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    void esperar(const std::function<bool()>& condicao) { ASSERT_TRUE(QTest::qWaitFor(condicao, kEsperaMs)); }

    controller::Controladora& ctrl() { return controladora->ctrl(); }
    void conectar() {
        clicar<QPushButton>("bConectar");
        esperar([this] { return !controladora->conexao().ocupada() && ctrl().conectada(); });
    }
    // A message from port 0, taken by the UI thread.
    void chegar(Bytes b) {
        const std::size_t antes = ctrl().log().size();
        ASSERT_TRUE(midi->chegar(0, std::move(b)));
        esperar([&] { return ctrl().log().size() > antes || antes == controller::kTamanhoDoLog; });
    }
    QString pilula() { return janela->pilulaControladora()->text(); }
    bool pilulaVerde() { return janela->pilulaControladora()->property("classe").toString().contains("ok"); }
    QString aviso() { return painel->aviso(); }
    // Picks the map selector's option `i` from the keyboard, as a user does.
    void escolherMapa(int i) {
        auto* m = achar<QComboBox>("mapa");
        m->setFocus();
        while (m->currentIndex() < i)
            QTest::keyClick(m, Qt::Key_Down);
        while (m->currentIndex() > i)
            QTest::keyClick(m, Qt::Key_Up);
    }
    void aprender(int linha) {
        TabelaDeAprender* t = painel->tabela();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->botao(linha).center());
    }

    testing::CabineDeTeste c;
    platform::ManualClock relogio{1000};  // the controller's: platter releases and the port watcher
    std::shared_ptr<testing::SistemaMidiFalso::Estado> midi = std::make_shared<testing::SistemaMidiFalso::Estado>();
    platform::MemoryKeyValueStore ajustes;
    ColecaoSemVista colecao;
    std::unique_ptr<ControladoraDoPrograma> controladora;
    std::unique_ptr<JanelaPrincipal> janela;
    std::unique_ptr<LacoDeQuadros> laco;
    std::unique_ptr<PaineisDaCabine> paineis;
    PainelControladora* painel = nullptr;
    QString abrir, salvarEm, sugestao;
};

TEST_F(PainelControladoraTest, StartsWithTheFirstFactoryMappingAndEveryFixedText) {
    EXPECT_EQ(pilula(), "sem controladora · mapa Pioneer DDJ-FLX4");
    EXPECT_FALSE(pilulaVerde());
    EXPECT_EQ(achar<QLabel>("portas")->text(), "nenhuma porta MIDI");
    EXPECT_EQ(achar<QPushButton>("bConectar")->text(), "Conectar pelo MIDI");
    EXPECT_EQ(achar<QPushButton>("bImportarMapa")->text(), "Importar mapeamento");
    EXPECT_EQ(achar<QPushButton>("bExportarMapa")->text(), "Salvar mapa (.json)");
    auto* mapa = achar<QComboBox>("mapa");
    ASSERT_EQ(mapa->count(), 2);
    EXPECT_EQ(mapa->currentText(), "Pioneer DDJ-FLX4 (93 controles)");
    EXPECT_EQ(mapa->itemText(1), "Pioneer DDJ-400 (93 controles)");
    QStringList textos;
    for (auto* l : achar<QFrame>("painelControladora")->findChildren<QLabel*>())
        textos << l->text();
    for (const char* t : {"Controladora", "Portas", "Mapa em uso", "Saída de som", "Monitor MIDI", "Aprender (LEARN)",
                          "Aceita mapa do Mixxx (.midi.xml) e do Zunda DJ (.json). Os de fábrica reconhecem a "
                          "controladora pelo nome e entram sozinhos."}) {
        EXPECT_TRUE(textos.join('\n').contains(QString::fromUtf8(t))) << t;
    }
    // The LEARN table: 44 rows, the factory bindings of the active mapping.
    const ModeloDeAprender& m = painel->tabela()->modelo();
    ASSERT_EQ(m.rowCount(), 44);
    EXPECT_EQ(m.index(0, 0).data().toString(), "Deck 1 PLAY");
    EXPECT_EQ(m.index(0, 1).data().toString(), "nota 0b · canal 1");
    EXPECT_EQ(m.index(m.linhaDe("mix.fader1"), 1).data().toString(), "CC 13 · canal 1 · 14 bits");
    EXPECT_EQ(m.index(0, 2).data().toString(), "aprender");
}

TEST_F(PainelControladoraTest, ConnectingListsThePortsAndAFlx4GetsItsFactoryMapping) {
    midi->plugar({porta(0, "Teclado USB"), porta(1, "Pioneer DDJ-FLX4 MIDI 1")}, {porta(0, "Pioneer DDJ-FLX4 MIDI 1")});
    // The start-up mapping is the other one, so recognition is what picks the FLX4's.
    ctrl().usar(ctrl().todos()[1]);
    conectar();
    EXPECT_EQ(aviso(), "Conectado.");
    const QString portas = achar<QLabel>("portas")->text();
    EXPECT_TRUE(portas.contains("Teclado USB") && portas.contains("Pioneer DDJ-FLX4 MIDI 1")) << portas.toStdString();
    EXPECT_EQ(pilula(), "Pioneer DDJ-FLX4 MIDI 1 · Pioneer DDJ-FLX4");
    EXPECT_TRUE(pilulaVerde());
    // Green on screen: the pill's background is the "ok" colour.
    QLabel* p = janela->pilulaControladora();
    const QColor fundo = p->grab().toImage().pixelColor(p->width() / 2, 2);
    EXPECT_GT(fundo.green(), 2 * fundo.red()) << fundo.name().toStdString();
    EXPECT_EQ(achar<QComboBox>("mapa")->currentIndex(), 0);
}

TEST_F(PainelControladoraTest, APlayNoteTogglesDeckAShowsInTheMonitorAndLightsThePlayLed) {
    testing::CabineDeTeste::carregar(c.cabine.A, std::vector<float>(44100 * 4, 0.1f));
    midi->plugar({porta(0, "DDJ-FLX4")}, {porta(0, "DDJ-FLX4")});
    conectar();
    chegar({0x90, 0x0B, 0x7F});
    EXPECT_TRUE(c.cabine.A.playing());
    EXPECT_FALSE(c.cabine.B.playing());
    chegar({0x90, 0x0B, 0x00});  // the release does nothing
    EXPECT_TRUE(c.cabine.A.playing());
    c.tocar(0.2);
    EXPECT_GT(c.cabine.A.pos(), 44100 * 0.1);
    chegar({0x9F, 0x7F, 0x01});

    QApplication::processEvents();
    const auto& linhas = painel->monitor()->linhas();
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(MonitorMidi::texto(linhas[0]), "9f 7f 01 sem ação");
    EXPECT_EQ(MonitorMidi::texto(linhas[1]), "90 0b 00 → deck1.play");
    EXPECT_EQ(MonitorMidi::texto(linhas[2]), "90 0b 7f → deck1.play");
    for (int i = 0; i < 9; ++i)
        chegar({0xB0, 0x21, 0x40});
    EXPECT_EQ(painel->monitor()->linhas().size(), 8u) << "the 8 newest";

    // The players' lamps are fresh after a frame; the PLAY light goes back.
    paineis->cdj1->desenhar();
    controladora->acenderLuzes();
    ctrl().esperarLuzes();
    ASSERT_EQ(midi->saidas.size(), 1u);
    const auto& enviadas = midi->saidas[0]->enviadas;
    EXPECT_NE(std::find(enviadas.begin(), enviadas.end(), Bytes({0x90, 0x0B, 0x7F})), enviadas.end());
    const std::size_t antes = enviadas.size();
    controladora->acenderLuzes();
    ctrl().esperarLuzes();
    EXPECT_EQ(enviadas.size(), antes) << "only what changed is sent";
}

TEST_F(PainelControladoraTest, AChannelFaderMessageMovesTheDrawnFaderAndItsGain) {
    conectar();  // no port needed: the active mapping decodes messages from any
    midi->plugar({porta(0, "DDJ-FLX4")}, {});
    clicar<QPushButton>("bConectar");
    esperar([this] { return ctrl().porta().has_value(); });

    PainelDJM900* djm = paineis->djm;
    const devices::djm::Entrada& fader = faderDoCanal1();
    const double yAntes = c.cabine.djm.capaFaderY(1);
    chegar({0xB0, 0x13, 0x20});  // high byte 32, then low byte 0: 4096/16383
    chegar({0xB0, 0x33, 0x00});
    const double v = 4096.0 / 16383;
    EXPECT_DOUBLE_EQ(std::get<double>(c.cabine.djm.valor("fader", 1)), v);
    c.tocar(0.1);
    EXPECT_NEAR(c.cabine.som.faixaDoCanal(1)->ch->fader.gain.value(), engine::djm::ganhoFader(v, 1), 1e-4);

    // Drawn: the cap's white line crosses the rail at its new place, not the old one.
    djm->desenhar();
    const double yDepois = c.cabine.djm.capaFaderY(1);
    ASSERT_GT(yDepois - yAntes, 10);
    const QImage img = djm->grab().toImage();
    const auto claros = [&](double y) {
        int n = 0;
        const QPoint centro = djm->naTela({fader.centro.x + 5, y}).toPoint();
        for (int dy = -2; dy <= 2; ++dy)
            n += img.pixelColor(centro + QPoint(0, dy)).lightness() > 120;
        return n;
    };
    EXPECT_GE(claros(yDepois), 1);
    EXPECT_EQ(claros(yAntes), 0);
}

TEST_F(PainelControladoraTest, ThePlatterScratchesAndStops40MsAfterTheLastMessage) {
    testing::CabineDeTeste::carregar(c.cabine.A, std::vector<float>(44100 * 8, 0.1f));
    midi->plugar({porta(0, "DDJ-FLX4")}, {});
    conectar();
    chegar({0x90, 0x36, 0x7F});  // hand on the platter of deck 1
    for (int i = 0; i < 3; ++i) {
        relogio.advance(10);
        chegar({0xB0, 0x21, 0x44});  // four steps every 10 ms: one turn's 1.8 s per 720 steps, at normal speed
    }
    c.tocar(0.05);
    EXPECT_NEAR(c.cabine.A.curRate(), 1.0, 1e-9);
    const double pos = c.cabine.A.pos();
    EXPECT_GT(pos, 0);

    relogio.advance(39);
    c.tocar(0.05);
    EXPECT_NEAR(c.cabine.A.curRate(), 1.0, 1e-9) << "still turning 39 ms after the last step";
    relogio.advance(2);
    c.tocar(0.05);
    EXPECT_EQ(c.cabine.A.curRate(), 0) << "the record stops under the hand";
    EXPECT_TRUE(controladora->tabela().jog(1).toque);
    const double parado = c.cabine.A.pos();
    c.tocar(0.05);
    EXPECT_EQ(c.cabine.A.pos(), parado);
}

TEST_F(PainelControladoraTest, LearnBindsTheNextNoteAndTheTableShowsIt) {
    midi->plugar({porta(0, "Teclado")}, {});
    conectar();
    aprender(0);  // "Deck 1 PLAY"
    EXPECT_EQ(aviso(), "Mexa no controle para: deck1.play");
    EXPECT_TRUE(painel->tabela()->modelo().index(0, 2).data(Qt::UserRole).toBool()) << "the armed row shows it";

    testing::CabineDeTeste::carregar(c.cabine.A, std::vector<float>(44100, 0.1f));
    chegar({0x90, 0x0B, 0x7F});
    EXPECT_EQ(aviso(), "Aprendido: deck1.play");
    EXPECT_FALSE(c.cabine.A.playing()) << "the learning message plays nothing";
    ASSERT_NE(ctrl().aprendido(), nullptr);
    EXPECT_EQ(ctrl().aprendido()->nome, "Aprendido (Teclado)");
    EXPECT_TRUE(ajustes.get(controller::kChaveMapaAprendido).has_value());

    // Learned in a mapping of its own, picked in the selector.
    auto* mapa = achar<QComboBox>("mapa");
    ASSERT_EQ(mapa->count(), 3);
    EXPECT_EQ(mapa->itemText(2), "Aprendido (Teclado) (1 controles)");
    escolherMapa(2);
    EXPECT_EQ(ctrl().mapa(), ctrl().aprendido());
    const ModeloDeAprender& m = painel->tabela()->modelo();
    EXPECT_EQ(m.index(0, 1).data().toString(), "nota 0b · canal 1");
    EXPECT_EQ(m.index(1, 1).data().toString(), "—");

    // Another learn now shows at once, with the learned mapping active.
    aprender(m.linhaDe("deck1.cue"));
    chegar({0x92, 0x20, 0x7F});
    EXPECT_EQ(m.index(m.linhaDe("deck1.cue"), 1).data().toString(), "nota 20 · canal 3");
    chegar({0x90, 0x0B, 0x7F});
    EXPECT_TRUE(c.cabine.A.playing());
}

TEST_F(PainelControladoraTest, ImportingScriptsOnlyGivesAnEmptyMappingAndTheNotice) {
    testing::TempDir dir;
    abrir = QString::fromStdString((dir.path() / "so-scripts.midi.xml").string());
    std::ofstream(abrir.toStdString()) << testing::presetMixxx(
        testing::controleMixxx("[Channel1]", "DDJ.play", "0x90", "0x0B") +
        testing::controleMixxx("[Channel1]", "jog", "0xB0", "0x21", "<script-binding/>") +
        testing::controleMixxx("[Channel2]", "DDJ.jog", "0xB1", "0x21"));
    midi->plugar({porta(0, "DDJ-FLX4 MIDI 1")}, {});
    conectar();
    clicar<QPushButton>("bImportarMapa");
    esperar([this] { return aviso().startsWith("Importado"); });
    EXPECT_EQ(aviso().toStdString(),
              "Importado: 0 controles; 3 ficaram de fora (script ou função que o Zunda DJ ainda não tem).");
    ASSERT_NE(ctrl().mapa(), nullptr);
    EXPECT_EQ(ctrl().mapa()->nome, "DDJ Teste (Mixxx)");
    EXPECT_TRUE(ctrl().mapa()->controles.empty());
    EXPECT_EQ(achar<QComboBox>("mapa")->currentText(), "DDJ Teste (Mixxx) (0 controles)");
    EXPECT_EQ(pilula(), "DDJ-FLX4 MIDI 1 · DDJ Teste (Mixxx)");
    EXPECT_EQ(painel->tabela()->modelo().index(0, 1).data().toString(), "—");

    // The same file again is a second import; a refused one says why and changes nothing.
    clicar<QPushButton>("bImportarMapa");
    esperar([this] { return ctrl().todos().size() == 4; });
    std::ofstream((dir.path() / "errado.tsi").string()) << "<NIXML/>";
    abrir = QString::fromStdString((dir.path() / "errado.tsi").string());
    clicar<QPushButton>("bImportarMapa");
    esperar([this] { return aviso().startsWith("Mapa .tsi"); });
    EXPECT_EQ(aviso().toStdString(), controller::kTsi);
    EXPECT_EQ(ctrl().todos().size(), 4u);
    // A file whose size says nothing and never ends is read up to the limit, then refused.
    abrir = QStringLiteral("/dev/zero");
    clicar<QPushButton>("bImportarMapa");
    esperar([this] { return aviso().contains("um mapa de controladora tem menos de 4 MB"); });
    EXPECT_EQ(ctrl().todos().size(), 4u);
}

TEST_F(PainelControladoraTest, ExportingALearnedMappingProposesItsCleanNameAndWritesItIndented) {
    testing::TempDir dir;
    midi->plugar({porta(0, "DDJ-400")}, {});
    conectar();
    aprender(0);
    chegar({0x90, 0x0B, 0x7F});
    escolherMapa(2);
    ASSERT_EQ(ctrl().mapa()->nome, "Aprendido (DDJ-400)");

    salvarEm = QString::fromStdString((dir.path() / "meu.zundamap.json").string());
    clicar<QPushButton>("bExportarMapa");
    EXPECT_EQ(sugestao, "Aprendido_DDJ-400_.zundamap.json");
    esperar([this] { return aviso().startsWith("Mapa salvo"); });
    QFile f(salvarEm);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string texto = f.readAll().toStdString();
    EXPECT_EQ(texto, controller::textoParaExportar(*ctrl().mapa()));
    EXPECT_NE(texto.find("\n \"nome\": \"Aprendido (DDJ-400)\""), std::string::npos) << texto;
    EXPECT_EQ(controller::mapaDeTexto(texto), *ctrl().aprendido());

    // A place that cannot be written says so.
    salvarEm = QString::fromStdString((dir.path() / "nao-existe" / "x.json").string());
    clicar<QPushButton>("bExportarMapa");
    esperar([this] { return aviso().startsWith("Não consegui salvar"); });
}

TEST_F(PainelControladoraTest, AMappingThatDoesNotServeThePortKeepsThePortInThePill) {
    midi->plugar({porta(0, "Pioneer DDJ-FLX4 MIDI 1")}, {});
    conectar();
    escolherMapa(1);
    EXPECT_EQ(ctrl().mapa()->nome, "Pioneer DDJ-400");
    EXPECT_EQ(pilula(), "Pioneer DDJ-FLX4 MIDI 1 · Pioneer DDJ-400");
    EXPECT_TRUE(pilulaVerde());
}

TEST_F(PainelControladoraTest, APortThatAppearsAfterConnectingIsPickedUp) {
    conectar();
    EXPECT_EQ(aviso(), "MIDI ligado. Plugue a controladora.");
    EXPECT_EQ(achar<QLabel>("portas")->text(), "nenhuma porta MIDI");
    EXPECT_TRUE(achar<QLabel>("portas")->property("classe").toString().contains("apagado"));
    EXPECT_EQ(pilula(), "sem controladora · mapa Pioneer DDJ-FLX4");

    midi->plugar({porta(0, "DDJ-400 MIDI 1")}, {porta(0, "DDJ-400 MIDI 1")});
    relogio.advance(controller::ConexaoDaControladora::kIntervaloMs);
    esperar([this] { return pilula() == "DDJ-400 MIDI 1 · Pioneer DDJ-400"; });
    EXPECT_TRUE(pilulaVerde());
    EXPECT_EQ(achar<QLabel>("portas")->text().count("DDJ-400 MIDI 1"), 1);
    EXPECT_EQ(aviso(), "MIDI ligado. Plugue a controladora.") << "the notice is the button's";

    // Unplugged: the pill leaves the port, the mapping stays.
    midi->plugar({}, {});
    relogio.advance(controller::ConexaoDaControladora::kIntervaloMs);
    esperar([this] { return pilula() == "sem controladora · mapa Pioneer DDJ-400"; });
    EXPECT_FALSE(pilulaVerde());
}

TEST_F(PainelControladoraTest, AFailedConnectionEndsInTheNotice) {
    midi->semClienteFontes = true;
    clicar<QPushButton>("bConectar");
    esperar([this] { return !controladora->conexao().ocupada(); });
    EXPECT_EQ(aviso(), platform::kMidiSemSuporte);
    EXPECT_EQ(pilula(), "sem controladora · mapa Pioneer DDJ-FLX4");
}

TEST_F(PainelControladoraTest, FourOutputsOnlyWhereTheDeviceHasThemAndMutedSaysSo) {
    engine::AudioContext ctx;
    engine::SaidaDeSom muda(ctx, testing::CabineDeTeste::semPlaca());
    ASSERT_EQ(muda.iniciar({.mudo = true, .gravar = {}}), "");
    montar(muda);
    auto* saida = achar<QComboBox>("saida");
    ASSERT_EQ(saida->count(), 3);
    EXPECT_EQ(saida->itemText(0), "2 canais: só master");
    EXPECT_EQ(saida->itemText(1), "4 canais: master 1-2, fone 3-4 (placa da controladora)");
    EXPECT_EQ(saida->itemText(2), "Fone dividido: master na esquerda, fone na direita (2 canais)");
    auto* modelo = qobject_cast<QStandardItemModel*>(saida->model());
    ASSERT_TRUE(modelo);
    EXPECT_FALSE(modelo->item(1)->isEnabled()) << "the null device has two outputs";
    EXPECT_TRUE(modelo->item(2)->isEnabled()) << "two outputs take the split headphones";
    EXPECT_EQ(janela->pilulaSaida()->text(), "Saída 2 canais · mudo");
    saida->setFocus();
    QTest::keyClick(saida, Qt::Key_Down);  // past the four outputs it does not have
    EXPECT_EQ(saida->currentIndex(), 2);
    EXPECT_EQ(muda.modoSaida(), engine::MotorDeAudio::kDividido);
    EXPECT_EQ(janela->pilulaSaida()->text(), "Saída 2 canais · fone dividido · mudo");
    QTest::keyClick(saida, Qt::Key_Up);
    QTest::keyClick(saida, Qt::Key_Up);
    EXPECT_EQ(muda.modoSaida(), 2);

    // A controller's own sound card with four outputs: master 1-2, headphones 3-4.
    platform::DispositivosDeSaida quatro = testing::CabineDeTeste::semPlaca();
    quatro.abrirPlaca = [](double, std::string&) { return std::make_unique<PlacaParada>(4); };
    engine::AudioContext ctx4;
    engine::SaidaDeSom placa(ctx4, quatro);
    ASSERT_EQ(placa.iniciar({}), "");
    montar(placa);
    saida = achar<QComboBox>("saida");
    EXPECT_TRUE(qobject_cast<QStandardItemModel*>(saida->model())->item(1)->isEnabled());
    saida->setFocus();
    QTest::keyClick(saida, Qt::Key_Down);
    EXPECT_EQ(placa.modoSaida(), 4);
    EXPECT_EQ(janela->pilulaSaida()->text(), "Saída 4 canais · fone 3-4");
    QTest::keyClick(saida, Qt::Key_Up);
    EXPECT_EQ(placa.modoSaida(), 2);
    EXPECT_EQ(janela->pilulaSaida()->text(), "Saída 2 canais");
    montar(c.saida);  // the panels go before the outputs they were given
}

TEST_F(PainelControladoraTest, TheInterfaceAndPeriodChoosersReopenTheCardAndThePillCountsLateBuffers) {
    std::vector<platform::OpcoesDaPlaca> pedidos;
    PlacaParada* ultima = nullptr;
    platform::DispositivosDeSaida d = testing::CabineDeTeste::semPlaca();
    d.abrirPlaca = nullptr;  // every opening goes through the chosen options
    d.abrirPlacaCom = [&](double, const platform::OpcoesDaPlaca& o, std::string& erro) {
        pedidos.push_back(o);
        if (o.interface == "pulse") {
            erro = "o servidor de som não responde";
            return std::unique_ptr<platform::DispositivoDeAudio>();
        }
        auto p = std::make_unique<PlacaParada>(2);
        ultima = p.get();
        return std::unique_ptr<platform::DispositivoDeAudio>(std::move(p));
    };
    engine::AudioContext ctx;
    engine::SaidaDeSom placa(ctx, d);
    ASSERT_EQ(placa.iniciar({}), "");
    ultima->falhas_ = 3;
    montar(placa);
    EXPECT_EQ(janela->pilulaSaida()->text(), "Saída 2 canais · 3 falhas");
    auto* interface = achar<QComboBox>("interface");
    auto* periodo = achar<QComboBox>("periodo");
    QStringList textos;
    for (auto* seletor : {interface, periodo})
        for (int i = 0; i < seletor->count(); ++i)
            textos << seletor->itemText(i);
    EXPECT_EQ(textos, (QStringList{"Interface: automática (ALSA, depois PulseAudio)", "Interface: ALSA",
                                   "Interface: PulseAudio / PipeWire", "Interface: JACK", "Período: 64 quadros",
                                   "Período: 128 quadros", "Período: 256 quadros", "Período: 512 quadros",
                                   "Período: 1024 quadros"}));
    EXPECT_EQ(periodo->currentText(), "Período: 512 quadros");

    // Down through ALSA and PulseAudio (which does not answer) to JACK, then 128 frames.
    interface->setFocus();
    QTest::keyClick(interface, Qt::Key_Down);
    QTest::keyClick(interface, Qt::Key_Down);
    EXPECT_EQ(aviso(), "Placa de som: o servidor de som não responde");
    EXPECT_EQ(janela->pilulaSaida()->text(), "Saída 2 canais · sem placa de som");
    QTest::keyClick(interface, Qt::Key_Down);
    periodo->setFocus();
    QTest::keyClick(periodo, Qt::Key_Up);
    QTest::keyClick(periodo, Qt::Key_Up);
    const std::vector<platform::OpcoesDaPlaca> esperados{{"", 512},     {"alsa", 512}, {"pulse", 512},
                                                         {"jack", 512}, {"jack", 256}, {"jack", 128}};
    EXPECT_EQ(pedidos, esperados);
    EXPECT_EQ(placa.opcoesDaPlaca(), (platform::OpcoesDaPlaca{"jack", 128}));
    EXPECT_EQ(interface->currentText(), "Interface: JACK");
    EXPECT_EQ(periodo->currentText(), "Período: 128 quadros");
    EXPECT_EQ(janela->pilulaSaida()->text(), "Saída 2 canais · 0 falhas") << "a new card counts afresh";
    montar(c.saida);
}

}  // namespace
}  // namespace zunda::app
