#include "controller/Controladora.h"

#include <gtest/gtest.h>

#include "SistemaMidiFalso.h"
#include "TempDir.h"
#include "controller/MapasDeFabrica.h"
#include "platform/sqlite/SqliteKeyValueStore.h"

using namespace zunda::controller;
using zunda::testing::porta;
using zunda::testing::SistemaMidiFalso;
namespace platform = zunda::platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Chamada {
    std::string acao;
    double valor;
};

// A controller wired to a fake MIDI system; every action records its calls.
class ControladoraTest : public ::testing::Test {
protected:
    ControladoraTest() { ctrl = criar(loja); }

    std::unique_ptr<Controladora> criar(platform::KeyValueStore& kv, std::vector<Mapa> fabrica = MAPAS_DE_FABRICA) {
        Acoes acoes;
        for (const char* nome : {"deck1.play", "deck1.cue", "deck1.pitch", "deck1.jog", "mix.fader1", "mix.fader2",
                                 "lib.navegar", "x.abs7", "x.outro"}) {
            acoes[nome] = [this, nome](double v, const Mensagem&) { chamadas.push_back({nome, v}); };
        }
        auto c = std::make_unique<Controladora>(std::move(acoes), std::move(fabrica), kv, host);
        for (const char* evento : {"portas", "mapa", "midi", "aprendendo", "aprendeu"}) {
            c->on(evento, [this, evento] { eventos.push_back(evento); });
        }
        return c;
    }

    void receber(Bytes b, std::optional<std::string> p = std::nullopt) { ctrl->receber(p, b); }
    // The controller's own copy of a factory mapping.
    const Mapa* fabrica(int i) const { return ctrl->todos()[i]; }

    std::shared_ptr<SistemaMidiFalso::Estado> midi = std::make_shared<SistemaMidiFalso::Estado>();
    platform::ManualDispatcher ui;
    platform::CentralMidi host{std::make_unique<SistemaMidiFalso>(midi), ui};
    platform::MemoryKeyValueStore loja;
    std::vector<Chamada> chamadas;
    std::vector<std::string> eventos;
    std::unique_ptr<Controladora> ctrl;
};

Mapa mapaDeTeste(std::vector<Controle> controles, std::vector<std::string> portas = {"TESTE"}) {
    Mapa m;
    m.nome = "Teste";
    m.portas = std::move(portas);
    m.controles = std::move(controles);
    return m;
}

TEST_F(ControladoraTest, EachTypeDecodesItsDataByte) {
    const Mapa* m = ctrl->adicionarImportado(mapaDeTeste({
        {.st = 0x90, .ch = 0, .d1 = 0x0B, .acao = "deck1.play", .tipo = kBotao},
        {.st = 0xB0, .ch = 1, .d1 = 0x07, .acao = "x.abs7", .tipo = kAbs7},
        {.st = 0xB0, .ch = 0, .d1 = 0x21, .acao = "deck1.jog", .tipo = kRel64},
        {.st = 0xB0, .ch = 6, .d1 = 0x40, .acao = "lib.navegar", .tipo = kRel2c},
        {.st = 0xB0, .ch = 2, .d1 = 0x01, .acao = "x.outro", .tipo = "qualquer"},
        {.st = 0xC0, .ch = 0, .d1 = 0x05, .acao = "deck1.cue", .tipo = kBotao},
    }));
    ctrl->usar(m);
    struct Caso {
        Bytes bytes;
        std::string acao;
        double valor;
    };
    const std::vector<Caso> casos = {
        {{0x90, 0x0B, 0x7F}, "deck1.play", 1},  {{0x90, 0x0B, 0x00}, "deck1.play", 0},  // velocity 0 is a release
        {{0x80, 0x0B, 0x40}, "deck1.play", 0},                                          // note-off finds the note-on
        {{0xB1, 0x07, 127}, "x.abs7", 1.0},     {{0xB1, 0x07, 64}, "x.abs7", 64 / 127.0},
        {{0xB0, 0x21, 65}, "deck1.jog", 1},     {{0xB0, 0x21, 63}, "deck1.jog", -1},
        {{0xB0, 0x21, 64}, "deck1.jog", 0},     {{0xB6, 0x40, 1}, "lib.navegar", 1},
        {{0xB6, 0x40, 127}, "lib.navegar", -1}, {{0xB6, 0x40, 63}, "lib.navegar", 63},
        {{0xB6, 0x40, 64}, "lib.navegar", -64}, {{0xB2, 0x01, 127}, "x.outro", 1.0},  // unknown type reads as abs7
        {{0xC0, 0x05}, "deck1.cue", 0},  // two bytes: d2 is 0, and a non-note button is 0
    };
    for (const Caso& c : casos) {
        chamadas.clear();
        receber(c.bytes);
        ASSERT_EQ(chamadas.size(), 1u) << int(c.bytes[0]) << " " << int(c.bytes[1]);
        EXPECT_EQ(chamadas[0].acao, c.acao);
        EXPECT_DOUBLE_EQ(chamadas[0].valor, c.valor)
            << int(c.bytes[0]) << " " << int(c.bytes[1]) << " " << int(c.bytes.back());
    }
    EXPECT_EQ(ctrl->log().front().d2, 0);
    EXPECT_EQ(ctrl->log().front().acao, "deck1.cue");
}

TEST_F(ControladoraTest, FourteenBitHalvesShareOneMemoryPerControl) {
    ctrl->usar(fabrica(0));
    // Channel 1 fader: MSB CC 0x13, LSB CC 0x33. An LSB before any MSB reads MSB 0.
    receber({0xB0, 0x33, 100});
    receber({0xB0, 0x13, 127});
    receber({0xB0, 0x33, 127});
    // Channel 2's fader keeps its own high byte; channel 1's is untouched by it.
    receber({0xB1, 0x13, 10});
    receber({0xB0, 0x33, 0});
    receber({0xB1, 0x33, 5});
    ASSERT_EQ(chamadas.size(), 6u);
    EXPECT_DOUBLE_EQ(chamadas[0].valor, 100 / 16383.0);
    EXPECT_DOUBLE_EQ(chamadas[1].valor, 16256 / 16383.0);
    EXPECT_DOUBLE_EQ(chamadas[2].valor, 1.0);
    EXPECT_EQ(chamadas[3].acao, "mix.fader2");
    EXPECT_DOUBLE_EQ(chamadas[3].valor, 1280 / 16383.0);
    EXPECT_DOUBLE_EQ(chamadas[4].valor, 16256 / 16383.0);
    EXPECT_DOUBLE_EQ(chamadas[5].valor, 1285 / 16383.0);
    // The memory survives a change of mapping.
    ctrl->usar(fabrica(1));
    receber({0xB0, 0x33, 1});
    EXPECT_DOUBLE_EQ(chamadas.back().valor, 16257 / 16383.0);
}

TEST_F(ControladoraTest, MalformedAndSystemMessagesAreIgnoredSilently) {
    ctrl->usar(fabrica(0));
    eventos.clear();
    for (const Bytes& b : {Bytes{}, Bytes{0x90}, Bytes{0x0B, 0x7F}, Bytes{0xF0, 0x7E, 0xF7}, Bytes{0xF8, 0x00}})
        receber(b);
    EXPECT_TRUE(ctrl->log().empty());
    EXPECT_TRUE(eventos.empty());
    EXPECT_TRUE(chamadas.empty());
}

TEST_F(ControladoraTest, EveryAcceptedMessageIsLoggedAndAnnouncedMatchedOrNot) {
    ctrl->usar(fabrica(0));
    eventos.clear();
    receber({0x9F, 0x7F, 1}, "X");
    ASSERT_EQ(ctrl->log().size(), 1u);
    EXPECT_EQ(ctrl->log().front().porta, "X");
    EXPECT_EQ(ctrl->log().front().ch, 15);
    EXPECT_FALSE(ctrl->log().front().acao);
    EXPECT_EQ(eventos, std::vector<std::string>{"midi"});
    // A control whose action has no function is looked up and announced, nothing more.
    receber({0x90, 0x3F, 0x7F});
    EXPECT_EQ(ctrl->log().front().acao, "deck1.shift");
    EXPECT_EQ(ctrl->log().front().porta, "teste");
    EXPECT_TRUE(chamadas.empty());
}

TEST_F(ControladoraTest, TheLogKeepsTheThirtyNewestNewestFirst) {
    for (int i = 0; i < 31; ++i)
        receber({0xB0, 0x50, static_cast<std::uint8_t>(i)});
    ASSERT_EQ(ctrl->log().size(), 30u);
    EXPECT_EQ(ctrl->log().front().d2, 30);
    EXPECT_EQ(ctrl->log().back().d2, 1);
}

TEST_F(ControladoraTest, EveryFactoryControlIsReachableThroughItsMapping) {
    for (const Mapa* m : {fabrica(0), fabrica(1)}) {
        const Mapa& mapa = *m;
        ASSERT_EQ(mapa.controles.size(), 93u);
        ctrl->usar(m);
        for (const Controle& c : mapa.controles) {
            receber({static_cast<std::uint8_t>(c.st | c.ch), static_cast<std::uint8_t>(c.d1), 1});
            EXPECT_EQ(ctrl->log().front().acao, c.acao) << mapa.nome;
            if (c.lsb) {
                receber({static_cast<std::uint8_t>(c.st | c.ch), static_cast<std::uint8_t>(*c.lsb), 1});
                EXPECT_EQ(ctrl->log().front().acao, c.acao) << mapa.nome << " lsb";
            }
        }
    }
}

TEST_F(ControladoraTest, UsarMakesALaterControlWithTheSameKeyWin) {
    const Mapa* m = ctrl->adicionarImportado(mapaDeTeste({
        {.st = 0x90, .ch = 0, .d1 = 1, .acao = "deck1.play", .tipo = kBotao},
        {.st = 0x90, .ch = 0, .d1 = 1, .acao = "deck1.cue", .tipo = kBotao},
    }));
    eventos.clear();
    ctrl->usar(m, "porta");
    EXPECT_EQ(eventos, std::vector<std::string>{"mapa"});
    receber({0x90, 1, 127});
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].acao, "deck1.cue");
}

TEST(Casa, MatchesFragmentsCaseInsensitivelyInsideThePortName) {
    Mapa m = mapaDeTeste({}, {"ddj-flx4"});
    EXPECT_TRUE(Controladora::casa(m, "Pioneer DDJ-FLX4 MIDI 1 24:0"));
    EXPECT_TRUE(Controladora::casa(m, "DDJ-FLX4"));
    EXPECT_FALSE(Controladora::casa(m, "DDJ-400"));
    EXPECT_FALSE(Controladora::casa(m, ""));
    EXPECT_FALSE(Controladora::casa(mapaDeTeste({}, {}), "DDJ-FLX4"));
}

TEST_F(ControladoraTest, ConectarRecognisesTheControllerByItsPortName) {
    midi->fontes = {porta(0, "Midi Through Port-0 14:0"), porta(1, "DDJ-400:DDJ-400 MIDI 1 20:0")};
    midi->destinos = midi->fontes;
    const auto& portas = ctrl->conectar();
    ASSERT_EQ(portas.size(), 2u);
    EXPECT_EQ(portas[1].name, "DDJ-400:DDJ-400 MIDI 1 20:0");
    EXPECT_EQ(portas[1].manufacturer, "");
    EXPECT_EQ(ctrl->mapa(), fabrica(1));
    EXPECT_EQ(ctrl->porta(), "DDJ-400:DDJ-400 MIDI 1 20:0");
    EXPECT_TRUE(ctrl->conectada());
    EXPECT_EQ(eventos, (std::vector<std::string>{"mapa", "portas"}));

    // Messages from the port reach the decoder on the UI thread.
    midi->chegar(1, {0xB0, 0x13, 0x7F});
    EXPECT_TRUE(chamadas.empty());
    ui.runPending();
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].acao, "mix.fader1");
    EXPECT_EQ(ctrl->log().front().porta, "DDJ-400:DDJ-400 MIDI 1 20:0");

    // Connecting again subscribes once: each message still arrives once.
    ctrl->conectar();
    midi->chegar(1, {0xB0, 0x13, 0x00});
    ui.runPending();
    EXPECT_EQ(chamadas.size(), 2u);
}

TEST_F(ControladoraTest, AnActiveMappingThatServesAPortKeepsItAndNamesThePort) {
    ctrl->usar(fabrica(0));  // start-up: the first factory map, no port
    midi->fontes = {porta(0, "DDJ-400"), porta(1, "Pioneer DDJ-FLX4 1")};
    midi->destinos = midi->fontes;
    ctrl->conectar();
    EXPECT_EQ(ctrl->mapa(), fabrica(0)) << "recognition is skipped";
    EXPECT_EQ(ctrl->porta(), "Pioneer DDJ-FLX4 1") << "the served port is named so the LEDs and the pill work";

    // A mapping picked by hand for the current port stays with that port.
    ctrl->usar(fabrica(1), ctrl->porta());
    ctrl->conectar();
    EXPECT_EQ(ctrl->mapa(), fabrica(1));
    EXPECT_EQ(ctrl->porta(), "Pioneer DDJ-FLX4 1");
}

TEST_F(ControladoraTest, RecognitionPrefersFactoryThenImportedThenLearned) {
    ASSERT_TRUE(
        loja.set(kChaveMapaAprendido,
                 R"j({"formato":"rezodiz-mapa/1","nome":"Aprendido (DDJ-400)","portas":["DDJ"],"controles":[]})j"));
    auto c = criar(loja);
    ASSERT_NE(c->aprendido(), nullptr);
    const Mapa* importado = c->adicionarImportado(mapaDeTeste({}, {"ddj"}));
    midi->fontes = {porta(0, "Nada"), porta(1, "DDJ-SB3"), porta(2, "DDJ-400")};
    c->conectar();
    // The first port served by anything wins, and for it the earliest mapping.
    EXPECT_EQ(c->mapa(), importado);
    EXPECT_EQ(c->porta(), "DDJ-SB3");
    const auto todos = c->todos();
    ASSERT_EQ(todos.size(), 4u);
    EXPECT_EQ(todos[2], importado);
    EXPECT_EQ(todos[3], c->aprendido());
}

TEST_F(ControladoraTest, NothingServedLeavesEverythingAsItWas) {
    midi->fontes = {porta(0, "Teclado")};
    ctrl->conectar();
    EXPECT_EQ(ctrl->mapa(), nullptr);
    EXPECT_FALSE(ctrl->porta());
}

TEST_F(ControladoraTest, AnUnpluggedControllerLeavesItsMappingButNotItsPort) {
    midi->fontes = {porta(0, "DDJ-400 MIDI 1")};
    ctrl->conectar();
    ASSERT_EQ(ctrl->porta(), "DDJ-400 MIDI 1");
    midi->fontes = {porta(1, "Teclado")};
    ctrl->conectar();
    EXPECT_EQ(ctrl->mapa(), fabrica(1));
    EXPECT_FALSE(ctrl->porta()) << "the pill no longer shows a port that is gone";
    // A mapping picked by hand for a port that is still there keeps it.
    ctrl->usar(fabrica(0), "Teclado");
    ctrl->conectar();
    EXPECT_EQ(ctrl->mapa(), fabrica(0));
    EXPECT_EQ(ctrl->porta(), "Teclado");
}

TEST_F(ControladoraTest, AFailedConnectionGivesTheHostsTextAndChangesNothing) {
    midi->fontes = {porta(0, "DDJ-FLX4")};
    ctrl->conectar();
    midi->semClienteFontes = true;
    try {
        ctrl->conectar();
        FAIL() << "should fail";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), platform::kMidiSemSuporte);
    }
    ASSERT_EQ(ctrl->portas().size(), 1u);
    EXPECT_EQ(ctrl->porta(), "DDJ-FLX4");
}

TEST_F(ControladoraTest, LearnInfersTheTypeFromTheMessage) {
    struct Caso {
        Bytes bytes;
        std::string tipo;
    };
    const std::vector<Caso> casos = {
        {{0xB0, 0x10, 64}, kAbs7},   {{0xB0, 0x11, 65}, kRel64},  {{0xB0, 0x12, 63}, kRel64}, {{0xB0, 0x13, 1}, kRel2c},
        {{0xB0, 0x14, 127}, kRel2c}, {{0x91, 0x15, 127}, kBotao}, {{0x81, 0x16, 0}, kBotao}};
    int i = 0;
    for (const Caso& c : casos) {
        const std::string acao = "acao" + std::to_string(i++);
        ctrl->aprender(acao);
        receber(c.bytes, "DDJ-400");
        ASSERT_NE(ctrl->aprendido(), nullptr);
        const Controle& ultimo = ctrl->aprendido()->controles.back();
        EXPECT_EQ(ultimo.acao, acao);
        EXPECT_EQ(ultimo.tipo, c.tipo) << acao;
        EXPECT_EQ(ultimo.st, c.bytes[0] == 0x81 ? 0x90 : c.bytes[0] & 0xF0);
        EXPECT_FALSE(ultimo.lsb);
    }
    // The armed type wins over inference.
    ctrl->aprender("deck1.play", kBotao);
    receber({0xB0, 0x20, 64}, "DDJ-400");
    EXPECT_EQ(ctrl->aprendido()->controles.back().tipo, kBotao);
}

TEST_F(ControladoraTest, LearnBindsTheNextMessageAndReplacesAnEarlierBinding) {
    eventos.clear();
    ctrl->aprender("deck1.play", kBotao);
    EXPECT_EQ(ctrl->aprendendo()->acao, "deck1.play");
    receber({0x90, 0x30, 0x7F}, "DDJ-400 MIDI 1");
    EXPECT_TRUE(chamadas.empty()) << "the learning message calls no action";
    EXPECT_FALSE(ctrl->aprendendo());
    EXPECT_EQ(eventos, (std::vector<std::string>{"aprendendo", "mapa", "aprendeu"}));
    EXPECT_EQ(ctrl->ultimoAprendido()->acao, "deck1.play");
    EXPECT_EQ(ctrl->ultimoAprendido()->msg.d1, 0x30);
    ASSERT_NE(ctrl->aprendido(), nullptr);
    EXPECT_EQ(ctrl->aprendido()->nome, "Aprendido (DDJ-400 MIDI 1)");
    EXPECT_EQ(ctrl->mapa(), ctrl->aprendido()) << "with no active mapping the learned one becomes active";
    EXPECT_EQ(ctrl->porta(), "DDJ-400 MIDI 1");

    // Relearning from another port replaces the binding and keeps name and ports.
    ctrl->aprender("deck1.play", kBotao);
    receber({0x91, 0x31, 0x7F}, "Outra");
    ASSERT_EQ(ctrl->aprendido()->controles.size(), 1u);
    EXPECT_EQ(ctrl->aprendido()->controles[0].d1, 0x31);
    EXPECT_EQ(ctrl->aprendido()->controles[0].ch, 1);
    EXPECT_EQ(ctrl->aprendido()->nome, "Aprendido (DDJ-400 MIDI 1)");
    EXPECT_EQ(ctrl->aprendido()->portas, std::vector<std::string>{"DDJ-400 MIDI 1"});
    receber({0x91, 0x31, 0x7F});
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].acao, "deck1.play");
    receber({0x90, 0x30, 0x7F});
    EXPECT_EQ(chamadas.size(), 1u);
}

TEST_F(ControladoraTest, LearnLeavesAnotherActiveMappingInPlace) {
    ctrl->usar(fabrica(0), "DDJ-FLX4");
    ctrl->aprender("deck1.play");
    receber({0x90, 0x70, 0x7F}, "DDJ-FLX4");
    EXPECT_EQ(ctrl->mapa(), fabrica(0));
    EXPECT_EQ(ctrl->porta(), "DDJ-FLX4");
    EXPECT_EQ(ctrl->aprendido()->controles.size(), 1u);
}

TEST(ControladoraAprendido, SurvivesAStoreReopenAndUnreadableTextCountsAsNone) {
    zunda::testing::TempDir pasta;
    const auto arquivo = pasta.path() / "zunda.sqlite3";
    auto midi = std::make_shared<SistemaMidiFalso::Estado>();
    platform::ManualDispatcher ui;
    platform::CentralMidi host(std::make_unique<SistemaMidiFalso>(midi), ui);
    int chamadas = 0;
    Acoes acoes{{"mix.fader1", [&](double, const Mensagem&) { ++chamadas; }}};
    {
        platform::SqliteKeyValueStore loja(arquivo);
        Controladora ctrl(acoes, MAPAS_DE_FABRICA, loja, host);
        EXPECT_EQ(ctrl.aprendido(), nullptr);
        ctrl.aprender("mix.fader1");
        const Bytes b{0xB2, 0x09, 30};
        ctrl.receber(std::string("DDJ-400"), b);
        EXPECT_TRUE(ctrl.erroAoGuardar().empty());
    }
    {
        platform::SqliteKeyValueStore loja(arquivo);
        Controladora ctrl(acoes, MAPAS_DE_FABRICA, loja, host);
        ASSERT_NE(ctrl.aprendido(), nullptr);
        EXPECT_EQ(ctrl.aprendido()->nome, "Aprendido (DDJ-400)");
        ASSERT_EQ(ctrl.aprendido()->controles.size(), 1u);
        EXPECT_EQ(ctrl.aprendido()->controles[0],
                  (Controle{.st = 0xB0, .ch = 2, .d1 = 9, .lsb = {}, .acao = "mix.fader1", .tipo = kAbs7}));
        ctrl.usar(ctrl.aprendido());
        const Bytes b{0xB2, 0x09, 100};
        ctrl.receber(std::nullopt, b);
        EXPECT_EQ(chamadas, 1);
        ASSERT_TRUE(loja.set(kChaveMapaAprendido, "{não é json"));
    }
    platform::SqliteKeyValueStore loja(arquivo);
    Controladora ctrl(acoes, MAPAS_DE_FABRICA, loja, host);
    EXPECT_EQ(ctrl.aprendido(), nullptr);
}

TEST_F(ControladoraTest, LedLightsTheButtonOnTheActivePort) {
    midi->fontes = {porta(0, "DDJ-FLX4")};
    midi->destinos = {porta(0, "DDJ-FLX4")};
    ctrl->led("deck1.play", true);  // no mapping, no port: nothing
    ctrl->conectar();
    ctrl->led("deck2.hotcue1", true);
    ctrl->led("deck2.hotcue1", false);
    ctrl->led("mix.fader1", true);  // not a button
    ctrl->led("nada", true);
    ctrl->esperarLuzes();  // the notes go out on the lamps' worker
    ASSERT_EQ(midi->saidas.size(), 1u);
    EXPECT_EQ(midi->saidas[0]->enviadas, (std::vector<Bytes>{{0x99, 0x00, 0x7F}, {0x99, 0x00, 0x00}}));

    // A failing send is ignored; a port that is not an output sends nothing.
    midi->saidas[0]->falhaAoEnviar = true;
    EXPECT_NO_THROW(ctrl->led("deck1.play", true));
    ctrl->esperarLuzes();
    ctrl->usar(ctrl->mapa(), "Outra");
    midi->saidas[0]->falhaAoEnviar = false;
    ctrl->led("deck1.play", true);
    ctrl->esperarLuzes();
    EXPECT_EQ(midi->saidas[0]->enviadas.size(), 2u);
}

}  // namespace
