// zunda-cli midi and mapa: ports and messages through the fake MIDI system,
// mapping files written by the tests.
#include "cli/VerboMidi.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "PresetMixxx.h"
#include "RodarCli.h"
#include "SistemaMidiFalso.h"
#include "TempDir.h"
#include "controller/Controladora.h"
#include "controller/ImportarMapa.h"
#include "controller/MapasDeFabrica.h"
#include "platform/sqlite/SqliteKeyValueStore.h"

using namespace zunda::testing;
namespace fs = std::filesystem;
namespace cli = zunda::cli;
namespace controller = zunda::controller;

namespace {

using Estado = SistemaMidiFalso::Estado;

void escrever(const fs::path& p, const std::string& texto) {
    std::ofstream(p, std::ios::binary) << texto;
}

// The midi verb over a fake MIDI system; `aoOuvir` runs once the monitor listens.
Saida rodarMidi(const std::shared_ptr<Estado>& estado, std::vector<std::string> args,
                std::function<void()> aoOuvir = {}) {
    const cli::Verbo v =
        cli::verboMidi([estado] { return std::make_unique<SistemaMidiFalso>(estado); }, std::move(aoOuvir));
    std::ostringstream out, err;
    const int status = v.executar(args, out, err);
    return {status, out.str(), err.str()};
}

class CliMidi : public ::testing::Test {
protected:
    TempDir dir;
    // No learned mapping unless a test stores one: never the user's own settings.
    std::string banco = (dir.path() / "nenhum.sqlite3").string();
    std::shared_ptr<Estado> estado = std::make_shared<Estado>();
};

TEST_F(CliMidi, PortasListsInputsWithTheirMappingAndOutputs) {
    Saida r = rodarMidi(estado, {"portas", "--banco", banco});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "nenhuma porta MIDI\n");

    estado->fontes = {porta(0, "Pioneer DDJ-FLX4 MIDI 1"), porta(1, std::nullopt), porta(2, "DDJ-400")};
    estado->destinos = {porta(0, "Pioneer DDJ-FLX4 MIDI 1")};
    r = rodarMidi(estado, {"portas", "--banco", banco});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "entrada  Pioneer DDJ-FLX4 MIDI 1  (mapa: Pioneer DDJ-FLX4)\n"
              "entrada  MIDI\n"
              "entrada  DDJ-400  (mapa: Pioneer DDJ-400)\n"
              "saída    Pioneer DDJ-FLX4 MIDI 1\n");
    EXPECT_EQ(estado->abertas(), 0) << "listing opens nothing";

    // A learned mapping stored by the program recognises its port too.
    {
        zunda::platform::SqliteKeyValueStore ajustes(banco);
        ASSERT_TRUE(ajustes.set(
            controller::kChaveMapaAprendido,
            R"j({"formato":"rezodiz-mapa/1","nome":"Aprendido (MIDI)","portas":["MIDI"],"controles":[]})j"));
    }
    r = rodarMidi(estado, {"portas", "--banco", banco, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["entradas"][0]["mapa"], "Pioneer DDJ-FLX4");
    EXPECT_EQ(j["entradas"][1]["nome"], "MIDI");
    EXPECT_EQ(j["entradas"][1]["mapa"], "Aprendido (MIDI)");
    EXPECT_EQ(j["saidas"], nlohmann::json::array({"Pioneer DDJ-FLX4 MIDI 1"}));

    estado->semClienteFontes = true;
    r = rodarMidi(estado, {"portas", "--banco", banco});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("midi portas: ") + zunda::platform::kMidiSemSuporte + "\n");
}

TEST_F(CliMidi, MonitorPrintsEachMessageWithItsActionUntilInterrupted) {
    estado->fontes = {porta(0, "DDJ-FLX4 MIDI 1")};
    const auto tocar = [this] {
        estado->chegar(0, {0x90, 0x0B, 0x7F});  // deck 1 PLAY
        estado->chegar(0, {0xF8, 0x00});        // clock: not for the controller
        estado->chegar(0, {0xB6, 0x40, 0x7F});  // browse encoder one step back
        estado->chegar(0, {0xB0, 0x13, 0x40});  // channel 1 fader, high byte
        estado->chegar(0, {0x9F, 0x7F, 0x01});  // nothing mapped
        std::raise(SIGINT);                     // Ctrl+C
    };
    const Saida r = rodarMidi(estado, {"monitor", "--banco", banco}, tocar);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "DDJ-FLX4 MIDI 1  90 0b 7f  → deck1.play = 1\n"
              "DDJ-FLX4 MIDI 1  b6 40 7f  → lib.navegar = -1\n"
              "DDJ-FLX4 MIDI 1  b0 13 40  → mix.fader1 = 0.5000\n"
              "DDJ-FLX4 MIDI 1  9f 7f 01  sem ação\n");
    EXPECT_NE(r.err.find("com o mapa Pioneer DDJ-FLX4 em DDJ-FLX4 MIDI 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("4 mensagens."), std::string::npos) << r.err;
    // The handler was the monitor's only while it listened.
    struct sigaction agora {};
    sigaction(SIGINT, nullptr, &agora);
    EXPECT_EQ(agora.sa_handler, SIG_DFL);
}

TEST_F(CliMidi, MonitorUnderAMappingFileWritesJsonLines) {
    const fs::path arquivo = dir.path() / "teste.midi.xml";
    escrever(arquivo, presetMixxx(controleMixxx("[Channel2]", "play", "0x95", "0x01") +
                                  controleMixxx("[Channel1]", "DDJ.jog", "0xB0", "0x21")));
    estado->fontes = {porta(0, "DDJ-400")};
    const Saida r = rodarMidi(estado, {"monitor", "--mapa", arquivo.string(), "--json", "--banco", banco}, [this] {
        estado->chegar(0, {0x95, 0x01, 0x00});
        estado->chegar(0, {0x90, 0x0B, 0x7F});  // the factory PLAY, not in the file
        std::raise(SIGTERM);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream linhas(r.out);
    std::string linha;
    std::vector<nlohmann::json> lidas;
    while (std::getline(linhas, linha))
        lidas.push_back(nlohmann::json::parse(linha));
    ASSERT_EQ(lidas.size(), 2u);
    EXPECT_EQ(lidas[0],
              nlohmann::json::parse(R"({"porta":"DDJ-400","bytes":[149,1,0],"acao":"deck2.play","valor":0.0})"));
    EXPECT_EQ(lidas[1]["acao"], nullptr);
    EXPECT_EQ(lidas[1]["valor"], nullptr);
    EXPECT_NE(r.err.find("DDJ Teste (Mixxx) em DDJ-400"), std::string::npos) << r.err;
}

TEST_F(CliMidi, MonitorWithoutPortsOrWithABadFileEndsAtOnce) {
    Saida r = rodarMidi(estado, {"monitor", "--banco", banco});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "midi monitor: nenhuma porta MIDI\n");

    estado->fontes = {porta(0, "X")};
    r = rodarMidi(estado, {"monitor", "--mapa", (dir.path() / "falta.json").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não consegui ler"), std::string::npos) << r.err;
    EXPECT_TRUE(estado->entradas.empty());

    r = rodarMidi(estado, {"monitor", "sobra"});
    EXPECT_EQ(r.status, 2);
    r = rodarMidi(estado, {"ouvir"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("subcomando desconhecido: ouvir"), std::string::npos);
}

TEST(CliMapa, ImportsAMixxxPresetAndSaysWhatWasLeftOut) {
    TempDir dir;
    const fs::path arquivo = dir.path() / "DDJ.midi.xml";
    escrever(arquivo, presetMixxx(controleMixxx("[Channel1]", "play", "0x90", "0x0B") +
                                  controleMixxx("[Channel1]", "volume", "0xB0", "0x13", "<fourteen-bit-msb/>") +
                                  controleMixxx("[Channel1]", "volume", "0xB0", "0x33", "<fourteen-bit-lsb/>") +
                                  controleMixxx("[Channel1]", "DDJ.jogTurn", "0xB0", "0x21") +
                                  controleMixxx("[Channel3]", "play", "0x92", "0x0B")));
    Saida r = rodar({"mapa", "importar", arquivo.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "DDJ Teste (Mixxx)\n"
              "portas: DDJ-FLX4\n"
              "2 controles\n"
              "  st   ch  d1   lsb  acao                    tipo\n"
              "  144  0   11   -    deck1.play              botao\n"
              "  176  0   19   51   mix.fader1              abs14\n"
              "2 ficaram de fora:\n"
              "  [Channel1] DDJ.jogTurn (script)\n"
              "  [Channel3] play\n");

    // --json carries the mapping as the importer gives it, and can be read back.
    r = rodar({"mapa", "importar", arquivo.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::ordered_json::parse(r.out);
    const controller::MapaImportado esperado =
        controller::importarMapa("DDJ.midi.xml", presetMixxx(controleMixxx("[Channel1]", "play", "0x90", "0x0B")));
    EXPECT_EQ(controller::mapaDeJson(j["mapa"]).controles.front(), esperado.mapa.controles.front());
    EXPECT_EQ(controller::mapaDeJson(j["mapa"]).controles.size(), 2u);
    EXPECT_EQ(j["fora"].size(), 2u);
}

TEST(CliMapa, AZundaMappingReadsBackAndARefusedFileGivesTheImportersMessage) {
    TempDir dir;
    const fs::path proprio = dir.path() / "Pioneer_DDJ-FLX4.zundamap.json";
    escrever(proprio, controller::textoParaExportar(controller::MAPAS_DE_FABRICA[0]));
    Saida r = rodar({"mapa", "importar", proprio.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::ordered_json::parse(r.out);
    EXPECT_EQ(controller::mapaDeJson(j["mapa"]), controller::MAPAS_DE_FABRICA[0]);
    EXPECT_TRUE(j["fora"].empty());

    const std::pair<const char*, std::string> recusados[] = {
        {"mapa.tsi", controller::kTsi},
        {"errado.json", controller::kNaoEhMapa},
        {"outro.xml", controller::kFormatoDesconhecido},
    };
    escrever(dir.path() / "mapa.tsi", "<NIXML/>");
    escrever(dir.path() / "errado.json", R"({"formato":"outro","controles":[]})");
    escrever(dir.path() / "outro.xml", "<coisa/>");
    for (const auto& [nome, mensagem] : recusados) {
        r = rodar({"mapa", "importar", (dir.path() / nome).string()});
        EXPECT_EQ(r.status, 1) << nome;
        EXPECT_EQ(r.err, "mapa importar: " + mensagem + "\n");
        EXPECT_TRUE(r.out.empty());
    }
    {
        // 50 MB, refused by its size before it is read (a sparse file: it takes no disk).
        const fs::path grande = dir.path() / "grande.xml";
        escrever(grande, "<MixxxMIDIPreset>");
        fs::resize_file(grande, 50u << 20);
        r = rodar({"mapa", "importar", grande.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "mapa importar: O arquivo tem 50 MB; um mapa de controladora tem menos de 4 MB. Não é um mapa.\n");
    }
    r = rodar({"mapa", "importar"});
    EXPECT_EQ(r.status, 2);
    r = rodar({"mapa", "importar", (dir.path() / "nada.json").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mapa importar: não consegui ler " + (dir.path() / "nada.json").string() + "\n");
}

}  // namespace
