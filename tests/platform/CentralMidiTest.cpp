#include "platform/CentralMidi.h"

#include <gtest/gtest.h>

#include <thread>

#include "SistemaMidiFalso.h"

using namespace zunda::platform;
using zunda::testing::porta;
using zunda::testing::SistemaMidiFalso;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Recebida {
    std::string porta;
    Bytes dados;
    bool operator==(const Recebida&) const = default;
};

class CentralMidiTest : public ::testing::Test {
protected:
    CentralMidiTest()
        : estado(std::make_shared<SistemaMidiFalso::Estado>()),
          host(std::make_unique<CentralMidi>(std::make_unique<SistemaMidiFalso>(estado), ui)) {
        host->ouvir([this](const std::string& p, const Bytes& d) { recebidas.push_back({p, d}); });
    }

    std::string falhaDe(auto&& comando) {
        try {
            comando();
        } catch (const ErroMidi& e) {
            return e.what();
        }
        return "";
    }

    ManualDispatcher ui;
    std::shared_ptr<SistemaMidiFalso::Estado> estado;
    std::unique_ptr<CentralMidi> host;
    std::vector<Recebida> recebidas;
};

TEST_F(CentralMidiTest, LigarListsInputsWithFallbackNamesDuplicatesAndWithoutFailedPorts) {
    estado->fontes = {porta(0, "DDJ-FLX4 MIDI 1"), porta(1, std::nullopt), porta(2, "Teclado"), porta(3, "Teclado"),
                      porta(4, "Quebrada")};
    estado->falhaNaEntrada[4] = SistemaMidi::Resultado::portaFalhou;
    estado->destinos = {porta(0, "DDJ-FLX4 MIDI 1"), porta(1, "Falha"), porta(2, std::nullopt)};
    estado->falhaNaSaida = {1};

    EXPECT_EQ(host->midi_ligar(), (std::vector<std::string>{"DDJ-FLX4 MIDI 1", "MIDI", "Teclado", "Teclado"}));
    EXPECT_EQ(estado->abertas(), 4);
    EXPECT_EQ(estado->saidasAbertas(), 2);

    // The nameless output answers to the fallback name; both inputs named alike deliver.
    host->midi_enviar("MIDI", Bytes{0x90, 1, 127});
    EXPECT_EQ(estado->saidas[1]->enviadas, std::vector<Bytes>{Bytes({0x90, 1, 127})});
    ASSERT_TRUE(estado->chegar(2, {0x90, 1, 1}));
    ASSERT_TRUE(estado->chegar(3, {0x90, 2, 2}));
    ui.runPending();
    EXPECT_EQ(recebidas, (std::vector<Recebida>{{"Teclado", {0x90, 1, 1}}, {"Teclado", {0x90, 2, 2}}}));
}

TEST_F(CentralMidiTest, ListingNamesThePortsWithoutOpeningOrClosingAny) {
    estado->fontes = {porta(0, "DDJ-400"), porta(1, std::nullopt)};
    estado->destinos = {porta(0, "DDJ-400")};
    host->midi_ligar();
    estado->fontes.push_back(porta(2, "Teclado"));
    EXPECT_EQ(host->listarEntradas(), (std::vector<std::string>{"DDJ-400", "MIDI", "Teclado"}));
    EXPECT_EQ(host->listarSaidas(), std::vector<std::string>{"DDJ-400"});
    EXPECT_EQ(estado->entradas.size(), 2u);
    EXPECT_EQ(estado->abertas(), 2);
    EXPECT_EQ(estado->saidasAbertas(), 1);

    estado->semClienteFontes = true;
    EXPECT_EQ(falhaDe([&] { host->listarEntradas(); }), kMidiSemSuporte);
    estado->semClienteDestinos = true;
    EXPECT_EQ(falhaDe([&] { host->listarSaidas(); }), kMidiSemSuporte);
}

TEST_F(CentralMidiTest, NoDevicesIsAnEmptyListNotAFailure) {
    EXPECT_TRUE(host->midi_ligar().empty());
    EXPECT_NO_THROW(host->midi_enviar("DDJ-400", Bytes{0x90, 0x0B, 0x7F}));
}

TEST_F(CentralMidiTest, ClientFailuresFailTheCommandWithTheirText) {
    estado->semClienteFontes = true;
    EXPECT_EQ(falhaDe([&] { host->midi_ligar(); }), kMidiSemSuporte);

    estado->semClienteFontes = false;
    estado->semClienteDestinos = true;
    EXPECT_EQ(falhaDe([&] { host->midi_ligar(); }), kMidiSemSuporte);

    // An input's own client failing stops the command; inputs opened before stay open.
    estado->semClienteDestinos = false;
    estado->fontes = {porta(0, "A"), porta(1, "B"), porta(2, "C")};
    estado->falhaNaEntrada[1] = SistemaMidi::Resultado::semCliente;
    EXPECT_EQ(falhaDe([&] { host->midi_ligar(); }), kMidiSemSuporte);
    EXPECT_EQ(estado->abertas(), 1);
    EXPECT_TRUE(estado->chegar(0, {0xB0, 1, 2}));
    EXPECT_FALSE(estado->chegar(2, {0xB0, 1, 2}));
}

TEST_F(CentralMidiTest, LigarAgainReopensEverythingSoEachMessageArrivesOnce) {
    estado->fontes = {porta(0, "DDJ-400")};
    estado->destinos = {porta(0, "DDJ-400")};
    host->midi_ligar();
    host->midi_ligar();
    EXPECT_EQ(estado->entradas.size(), 2u);
    EXPECT_EQ(estado->abertas(), 1);
    EXPECT_EQ(estado->saidasAbertas(), 1);
    ASSERT_TRUE(estado->chegar(0, {0x90, 0x0B, 0x7F}));
    ui.runPending();
    EXPECT_EQ(recebidas, (std::vector<Recebida>{{"DDJ-400", {0x90, 0x0B, 0x7F}}}));
}

TEST_F(CentralMidiTest, EnviarGoesToTheFirstOutputOfThatExactName) {
    estado->destinos = {porta(0, "Ctl"), porta(1, "Ctl"), porta(2, "ctl")};
    host->midi_ligar();
    host->midi_enviar("Ctl", Bytes{0x97, 0x00, 0x7F});
    EXPECT_EQ(estado->saidas[0]->enviadas.size(), 1u);
    EXPECT_TRUE(estado->saidas[1]->enviadas.empty());
    EXPECT_TRUE(estado->saidas[2]->enviadas.empty());

    // Unknown names are dropped without error; a failed send is a failure.
    EXPECT_NO_THROW(host->midi_enviar("CTL", Bytes{0x90, 0, 0}));
    estado->saidas[0]->falhaAoEnviar = true;
    EXPECT_EQ(falhaDe([&] { host->midi_enviar("Ctl", Bytes{0x90, 0, 0}); }), kMidiErroAoEnviar);
}

TEST_F(CentralMidiTest, MessagesReachTheUiThreadWholeInArrivalOrder) {
    estado->fontes = {porta(0, "DDJ-FLX4")};
    host->midi_ligar();
    const Bytes sysex{0xF0, 0x00, 0x40, 0x05, 0x01, 0xF7};
    std::thread biblioteca([&] {
        for (int i = 0; i < 200; ++i)
            estado->chegar(0, {0xB0, 0x21, static_cast<std::uint8_t>(i % 128)});
        estado->chegar(0, {0xC0, 0x05});  // two bytes stay two bytes
        estado->chegar(0, sysex);
    });
    biblioteca.join();
    EXPECT_TRUE(recebidas.empty()) << "nothing is delivered on the library's thread";
    ui.runPending();
    ASSERT_EQ(recebidas.size(), 202u);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(recebidas[i], (Recebida{"DDJ-FLX4", {0xB0, 0x21, static_cast<std::uint8_t>(i % 128)}})) << i;
    }
    EXPECT_EQ(recebidas[200].dados, (Bytes{0xC0, 0x05}));
    EXPECT_EQ(recebidas[201].dados, sysex);
}

TEST_F(CentralMidiTest, AListenerThatLeftHearsNothing) {
    estado->fontes = {porta(0, "X")};
    host->midi_ligar();
    int outro = 0;
    const auto token = host->ouvir([&](const std::string&, const Bytes&) { ++outro; });
    estado->chegar(0, {0x90, 1, 1});
    ui.runPending();
    host->pararDeOuvir(token);
    estado->chegar(0, {0x90, 1, 1});
    ui.runPending();
    EXPECT_EQ(outro, 1);
    EXPECT_EQ(recebidas.size(), 2u);
}

TEST_F(CentralMidiTest, JobsLeftAfterTheHostIsGoneDoNothing) {
    estado->fontes = {porta(0, "X")};
    host->midi_ligar();
    estado->chegar(0, {0x90, 1, 1});
    host.reset();
    EXPECT_EQ(estado->abertas(), 0);
    EXPECT_EQ(ui.runPending(), 1);
    EXPECT_TRUE(recebidas.empty());
}

TEST_F(CentralMidiTest, AnUnexpectedFailurePoisonsOnlyTheLockItHeld) {
    estado->fontes = {porta(0, "X")};
    estado->destinos = {porta(0, "X")};
    host->midi_ligar();
    estado->lancarAoAbrirEntrada = true;
    EXPECT_THROW(host->midi_ligar(), std::runtime_error);
    estado->lancarAoAbrirEntrada = false;
    EXPECT_EQ(falhaDe([&] { host->midi_ligar(); }), kMidiTravaEnvenenada);
    // The outputs' lock was never taken by the failed command.
    host->midi_enviar("X", Bytes{0x90, 1, 1});
    EXPECT_EQ(estado->saidas[0]->enviadas.size(), 1u);
}

}  // namespace
