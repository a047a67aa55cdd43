// Connecting on a worker and watching the ports: the answers reach the UI
// thread through the dispatcher, the look every 2 s through the clock.
#include "controller/ConexaoDaControladora.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SistemaMidiFalso.h"
#include "controller/MapasDeFabrica.h"

using namespace zunda::controller;
using zunda::testing::porta;
using zunda::testing::SistemaMidiFalso;
namespace platform = zunda::platform;

namespace {

class ConexaoTest : public ::testing::Test {
protected:
    ConexaoTest() {
        acoes["deck1.play"] = [this](double v, const Mensagem&) { plays.push_back(v); };
        ctrl = std::make_unique<Controladora>(acoes, MAPAS_DE_FABRICA, loja, host);
        ctrl->usar(ctrl->todos()[0]);
        conexao = std::make_unique<ConexaoDaControladora>(*ctrl, host, relogio, ui);
        for (const char* e : {"conectou", "falhou"})
            conexao->on(e, [this, e] { eventos.push_back(e); });
    }

    // Runs the UI thread's jobs until the worker has answered everything asked.
    void responder() {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (conexao->ocupada() && std::chrono::steady_clock::now() < limite) {
            ui.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(conexao->ocupada()) << "the worker never answered";
    }
    // The next look at the ports, and what it leads to.
    void espiar() {
        relogio.advance(ConexaoDaControladora::kIntervaloMs);
        responder();
        responder();  // a reconnection the look asked for
    }

    std::shared_ptr<SistemaMidiFalso::Estado> midi = std::make_shared<SistemaMidiFalso::Estado>();
    platform::ManualDispatcher ui;
    platform::ManualClock relogio;
    platform::CentralMidi host{std::make_unique<SistemaMidiFalso>(midi), ui};
    platform::MemoryKeyValueStore loja;
    Acoes acoes;
    std::vector<double> plays;
    std::vector<std::string> eventos;
    std::unique_ptr<Controladora> ctrl;
    std::unique_ptr<ConexaoDaControladora> conexao;
};

TEST_F(ConexaoTest, ConnectingAnswersLaterOnTheUiThreadAndStartsWatching) {
    midi->plugar({porta(0, "DDJ-400 MIDI 1")}, {porta(0, "DDJ-400 MIDI 1")});
    conexao->conectar();
    EXPECT_TRUE(conexao->ocupada());
    EXPECT_FALSE(ctrl->conectada()) << "nothing changes before the UI thread takes the answer";
    responder();
    EXPECT_EQ(eventos, std::vector<std::string>{"conectou"});
    EXPECT_TRUE(conexao->pedida());
    EXPECT_TRUE(conexao->vigiando());
    ASSERT_EQ(ctrl->portas().size(), 1u);
    EXPECT_EQ(ctrl->mapa()->nome, "Pioneer DDJ-400");
    EXPECT_EQ(ctrl->porta(), "DDJ-400 MIDI 1");

    midi->chegar(0, {0x90, 0x0B, 0x7F});
    ui.runPending();
    EXPECT_EQ(plays, std::vector<double>{1});

    // Nothing changed: a look opens nothing.
    espiar();
    EXPECT_EQ(midi->entradas.size(), 1u);
    EXPECT_EQ(eventos.size(), 1u);
}

TEST_F(ConexaoTest, APortPluggedInOrOutIsPickedUpAtTheNextLook) {
    conexao->conectar();
    responder();
    EXPECT_TRUE(ctrl->portas().empty());
    EXPECT_EQ(ctrl->porta(), std::nullopt);

    midi->plugar({porta(0, "Pioneer DDJ-FLX4 MIDI 1")}, {porta(0, "Pioneer DDJ-FLX4 MIDI 1")});
    espiar();
    EXPECT_EQ(eventos, (std::vector<std::string>{"conectou", "conectou"}));
    EXPECT_FALSE(conexao->pedida());
    EXPECT_EQ(ctrl->mapa()->nome, "Pioneer DDJ-FLX4");
    EXPECT_EQ(ctrl->porta(), "Pioneer DDJ-FLX4 MIDI 1");
    midi->chegar(0, {0x90, 0x0B, 0x7F});
    ui.runPending();
    EXPECT_EQ(plays.size(), 1u);

    midi->plugar({}, {});
    espiar();
    EXPECT_TRUE(ctrl->portas().empty());
    EXPECT_EQ(ctrl->porta(), std::nullopt);
    EXPECT_EQ(midi->abertas(), 0);
}

TEST_F(ConexaoTest, AFailureIsReportedAndAFailingPortIsNotRetriedAtEveryLook) {
    midi->semClienteFontes = true;
    conexao->conectar();
    responder();
    EXPECT_EQ(eventos, std::vector<std::string>{"falhou"});
    EXPECT_EQ(conexao->erro(), platform::kMidiSemSuporte);
    EXPECT_FALSE(conexao->vigiando()) << "only a connection that worked is watched";
    EXPECT_FALSE(ctrl->conectada());

    midi->semClienteFontes = false;
    conexao->conectar();
    responder();
    ASSERT_TRUE(conexao->vigiando());
    EXPECT_TRUE(conexao->erro().empty());

    // A new port whose client cannot be created: one try, then quiet until the list changes.
    midi->falhaNaEntrada[3] = platform::SistemaMidi::Resultado::semCliente;
    midi->plugar({porta(3, "Quebrada")}, {});
    espiar();
    espiar();
    espiar();
    EXPECT_EQ(eventos, (std::vector<std::string>{"falhou", "conectou", "falhou"}));
    EXPECT_FALSE(conexao->pedida());
}

TEST_F(ConexaoTest, AnAnswerArrivingAfterTheConnectionIsGoneIsDropped) {
    midi->plugar({porta(0, "DDJ-400")}, {});
    conexao->conectar();
    conexao.reset();  // joins the worker; its answer may already wait in the dispatcher
    ui.runPending();
    EXPECT_FALSE(ctrl->conectada());
    EXPECT_EQ(relogio.pendingTimers(), 0);
}

}  // namespace
