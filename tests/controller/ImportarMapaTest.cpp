#include "controller/ImportarMapa.h"

#include <gtest/gtest.h>

#include "PresetMixxx.h"
#include "controller/MapasDeFabrica.h"

using namespace zunda::controller;

namespace {

std::string recusa(const std::string& nome, const std::string& texto) {
    try {
        importarMapa(nome, texto);
    } catch (const ErroDeMapa& e) {
        return e.what();
    }
    return "(aceito)";
}

using zunda::testing::controleMixxx;
using zunda::testing::presetMixxx;

TEST(ImportarMapa, OwnJsonRoundTripsWhateverTheFileName) {
    const Mapa& original = MAPAS_DE_FABRICA[0];
    const std::string texto = textoParaExportar(original);
    EXPECT_NE(texto.find("\n \"nome\": \"Pioneer DDJ-FLX4\""), std::string::npos) << "one space per level";
    const MapaImportado lido = importarMapa("qualquer.tsi", "\n  " + texto + "\n");
    EXPECT_EQ(lido.mapa, original);
    EXPECT_TRUE(lido.fora.empty());
    // A byte-order mark before the text does not hide the format.
    EXPECT_EQ(importarMapa("x.json", "\xEF\xBB\xBF" + texto).mapa, original);
}

TEST(ImportarMapa, JsonFieldsAreTakenAsTheyStandWithinWhatTheProgramCanUse) {
    const auto m = importarMapa("m.json", R"({"formato":"rezodiz-mapa/1","controles":[
        {"st":176,"d1":19.9,"acao":"mix.fader1"},
        {"st":144,"ch":3,"d1":11,"lsb":null,"tipo":"estranho","extra":true}],"fonte":5})")
                       .mapa;
    EXPECT_EQ(m.nome, "");
    EXPECT_TRUE(m.portas.empty());
    ASSERT_EQ(m.controles.size(), 2u);
    EXPECT_EQ(m.controles[0], (Controle{.st = 176, .ch = 0, .d1 = 19, .lsb = {}, .acao = "mix.fader1", .tipo = ""}));
    EXPECT_EQ(m.controles[1].tipo, "estranho");
    EXPECT_EQ(m.controles[1].acao, "");
    EXPECT_FALSE(m.fonte);
}

TEST(ImportarMapa, RefusesFilesItCannotUseWithTheirMessages) {
    struct Caso {
        std::string nome, texto, mensagem;
    };
    const std::vector<Caso> casos = {
        {"a.json", R"({"formato":"outro","controles":[]})", kNaoEhMapa},
        {"a.json", R"({"formato":"rezodiz-mapa/1"})", kNaoEhMapa},
        {"a.json", R"({"formato":"rezodiz-mapa/1","controles":{}})", kNaoEhMapa},
        {"a.json", R"({"formato":"rezodiz-mapa/1","controles":[5]})", kNaoEhMapa},
        {"a.json", R"({"formato":"rezodiz-mapa/1","controles":[{"st":"144","d1":1}]})", kNaoEhMapa},
        {"a.json", R"({"formato":"rezodiz-mapa/1","controles":[{"st":144}]})", kNaoEhMapa},
        {"a.json", R"({"formato":"rezodiz-mapa/1","controles":[{"st":1e300,"d1":1}]})", kNaoEhMapa},
        {"a.json", R"({"formato":"rezodiz-mapa/1","controles":[],"portas":[1]})", kNaoEhMapa},
        {"a.json", R"({"formato":"rezodiz-mapa/1","controles":[],"nome":{}})", kNaoEhMapa},
        {"Mapa.TSI", "<NIXML/>", kTsi},
        {"mapa.Csv", "a;b;c", kCsv},
        {"mapa.xml", "<outra coisa/>", kFormatoDesconhecido},
        {"vazio.json", "   ", kFormatoDesconhecido},
        {"m.xml", "<MixxxControllerPreset><info>", kXmlInvalido},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(recusa(c.nome, c.texto), c.mensagem) << c.texto;
    // A syntax error carries the parser's own message.
    const std::string sintaxe = recusa("a.json", R"({"formato": )");
    EXPECT_NE(sintaxe, "(aceito)");
    EXPECT_NE(sintaxe.find("parse error"), std::string::npos) << sintaxe;
}

TEST(ImportarMapa, HostileFilesEndInARefusalNotACrash) {
    const std::string fundo(50000, '[');
    EXPECT_NE(recusa("a.json", "{\"formato\":" + fundo), "(aceito)");
    std::string xml = "<MixxxMIDIPreset>";
    for (int i = 0; i < 50000; ++i)
        xml += "<controls><control>";
    EXPECT_EQ(recusa("a.xml", xml), kXmlInvalido);
    for (int i = 0; i < 50000; ++i)
        xml += "</control></controls>";
    xml += "</MixxxMIDIPreset>";
    EXPECT_EQ(recusa("a.xml", xml), kXmlInvalido);
    // A file far larger than any preset is refused by its size, before parsing.
    EXPECT_EQ(recusa("grande.xml", "<MixxxMIDIPreset>" + std::string(kMaxBytesDoMapa, ' ') + "</MixxxMIDIPreset>"),
              "O arquivo tem 5 MB; um mapa de controladora tem menos de 4 MB. Não é um mapa.");
    EXPECT_NO_THROW(conferirTamanhoDoMapa(kMaxBytesDoMapa));
    // Controls nested in controls, the innermost holding many nodes: every search
    // of every control would go through them all. Refused, not minutes of work.
    std::string aninhado = "<MixxxMIDIPreset><controls>";
    for (int i = 0; i < 200; ++i)
        aninhado += "<control>";
    for (int i = 0; i < 200000; ++i)
        aninhado += "<x/>";
    for (int i = 0; i < 200; ++i)
        aninhado += "</control>";
    aninhado += "</controls></MixxxMIDIPreset>";
    ASSERT_LT(aninhado.size(), kMaxBytesDoMapa);
    EXPECT_EQ(recusa("a.xml", aninhado), kMapaComplexoDemais);
    // Entities are not expanded: no file is read, nothing explodes.
    const std::string entidade = R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>
<MixxxMIDIPreset><controller id="&e;"><controls/></controller></MixxxMIDIPreset>)";
    const auto m = importarMapa("a.xml", entidade).mapa;
    ASSERT_EQ(m.portas.size(), 1u);
    EXPECT_EQ(m.portas[0].find("root"), std::string::npos);
}

TEST(ImportarMixxx, TranslatesEntriesAndCountsWhatIsLeftOut) {
    const std::string texto = presetMixxx(
        controleMixxx("[Channel1]", "play", "0x90", "0x0B") + controleMixxx("[Channel1]", "play", "0x80", "0x0B") +
        controleMixxx("[Channel2]", "cue_default", "0x91", "0x0C") +
        controleMixxx("[Channel1]", "volume", "0xB0", "0x13", "<fourteen-bit-msb/>") +
        controleMixxx("[Channel1]", "volume", "0xB0", "0x33", "<Fourteen-Bit-LSB/>") +
        controleMixxx("[Channel2]", "jog", "0xB1", "0x22", "<Diff/>") +
        controleMixxx("[Library]", "MoveVertical", "0xB6", "0x40", "<selectknob/>") +
        controleMixxx("[Playlist]", "SelectTrackKnob", "0xB6", "0x41", "<relative/>") +
        controleMixxx("[Master]", "crossfader", "B6", "1F") +
        controleMixxx("[EqualizerRack1_[Channel2]_Effect1]", "parameter3", "0xB1", "0x07") +
        controleMixxx("[EqualizerRack1_[Channel2]_Effect1]", "parameter2", "0xB1", "0x0B") +
        controleMixxx("[EqualizerRack1_[Channel2]_Effect1]", "parameter1", "0xB1", "0x0F") +
        controleMixxx("[QuickEffectRack1_[Channel1]]", "super1", "0xB6", "0x17") +
        controleMixxx("[Channel1]", "hotcue_9_activate", "0x97", "0x08") +
        controleMixxx("[Channel1]", "hotcue_3_clear", "0x98", "0x0A") +
        controleMixxx("[Channel2]", "beatloop_0.5_toggle", "0x99", "0x61") +
        controleMixxx("[Channel2]", "beatloop_0.125_toggle", "0x99", "0x60") +
        controleMixxx("[Channel1]", "LoadSelectedTrack", "0x96", "0x46") +
        controleMixxx("[Channel1]", "pfl", "0x90", "0x54") + controleMixxx("[Channel1]", "rate", "0xB0", "0x00") +
        controleMixxx("[Channel1]", "pregain", "0xB0", "0x04") +
        // Left out:
        controleMixxx("[Channel1]", "hotcue_10_activate", "0x97", "0x09") +
        controleMixxx("[Channel3]", "play", "0x92", "0x0B") +
        controleMixxx("[Channel1]", "DDJFLX4.jogTurn", "0xB0", "0x21") +
        controleMixxx("[Channel1]", "obj.1", "0xB0", "0x21") +
        controleMixxx("[Channel1]", "sync_enabled", "0x90", "0x58", "<script-binding/>") +
        controleMixxx("[Channel1]", "loop_in", "", "0x10") + controleMixxx("[Channel1]", "loop_out", "0x90", "zz") +
        controleMixxx("[EqualizerRack1_[Channel1]_Effect1]", "enabled", "0xB0", "0x01"));
    const MapaImportado r = importarMapa("DDJ-FLX4.midi.xml", texto);
    const Mapa& m = r.mapa;
    EXPECT_EQ(m.nome, "DDJ Teste (Mixxx)");
    EXPECT_EQ(m.portas, std::vector<std::string>{"DDJ-FLX4"});
    EXPECT_EQ(m.fonte, "importado de arquivo do Mixxx do usuário");
    EXPECT_EQ(m.formato, "rezodiz-mapa/1");

    const std::vector<Controle> esperados = {
        {.st = 0x90, .ch = 0, .d1 = 0x0B, .acao = "deck1.play", .tipo = "botao"},
        {.st = 0x90, .ch = 0, .d1 = 0x0B, .acao = "deck1.play", .tipo = "botao"},  // the note-off entry
        {.st = 0x90, .ch = 1, .d1 = 0x0C, .acao = "deck2.cue", .tipo = "botao"},
        {.st = 0xB0, .ch = 0, .d1 = 0x13, .lsb = 0x33, .acao = "mix.fader1", .tipo = "abs14"},
        {.st = 0xB0, .ch = 1, .d1 = 0x22, .acao = "deck2.jogborda", .tipo = "rel64"},  // key jog wins over diff
        {.st = 0xB0, .ch = 6, .d1 = 0x40, .acao = "lib.navegar", .tipo = "rel2c"},
        {.st = 0xB0, .ch = 6, .d1 = 0x41, .acao = "lib.navegar", .tipo = "rel2c"},
        {.st = 0xB0, .ch = 6, .d1 = 0x1F, .acao = "mix.crossfader", .tipo = "abs7"},
        {.st = 0xB0, .ch = 1, .d1 = 0x07, .acao = "mix.hi2", .tipo = "abs7"},
        {.st = 0xB0, .ch = 1, .d1 = 0x0B, .acao = "mix.mid2", .tipo = "abs7"},
        {.st = 0xB0, .ch = 1, .d1 = 0x0F, .acao = "mix.low2", .tipo = "abs7"},
        {.st = 0xB0, .ch = 6, .d1 = 0x17, .acao = "mix.cfx1", .tipo = "abs7"},
        {.st = 0x90, .ch = 7, .d1 = 0x08, .acao = "deck1.hotcue9", .tipo = "botao"},
        {.st = 0x90, .ch = 8, .d1 = 0x0A, .acao = "deck1.apagarcue3", .tipo = "botao"},
        {.st = 0x90, .ch = 9, .d1 = 0x61, .acao = "deck2.beatloopN0.5", .tipo = "botao"},
        {.st = 0x90, .ch = 9, .d1 = 0x60, .acao = "deck2.beatloopN0.125", .tipo = "botao"},
        {.st = 0x90, .ch = 6, .d1 = 0x46, .acao = "lib.carregar1", .tipo = "botao"},
        {.st = 0x90, .ch = 0, .d1 = 0x54, .acao = "mix.cue1", .tipo = "botao"},
        {.st = 0xB0, .ch = 0, .d1 = 0x00, .acao = "deck1.pitch", .tipo = "abs7"},
        {.st = 0xB0, .ch = 0, .d1 = 0x04, .acao = "mix.trim1", .tipo = "abs7"},
    };
    EXPECT_EQ(m.controles, esperados);
    EXPECT_EQ(r.fora, (std::vector<std::string>{"[Channel1] hotcue_10_activate", "[Channel3] play",
                                                "[Channel1] DDJFLX4.jogTurn (script)", "[Channel1] obj.1 (script)",
                                                "[Channel1] sync_enabled (script)", "[Channel1] loop_in",
                                                "[Channel1] loop_out", "[EqualizerRack1_[Channel1]_Effect1] enabled"}));
}

TEST(ImportarMixxx, APresetWithoutANameOrControlsStillImports) {
    const MapaImportado r =
        importarMixxx("<MixxxMIDIPreset><info><name>  </name></info><controller id=''/><controls/></MixxxMIDIPreset>");
    EXPECT_EQ(r.mapa.nome, "Importado do Mixxx (Mixxx)");
    EXPECT_TRUE(r.mapa.portas.empty());
    EXPECT_TRUE(r.mapa.controles.empty());
    EXPECT_TRUE(r.fora.empty());
    EXPECT_THROW(importarMixxx("não é xml"), ErroDeMapa);
}

TEST(AcaoMixxx, PatternsNeedTheirExactShape) {
    EXPECT_EQ(acaoMixxx("[Channel2]", "hotcue_1_activate"), "deck2.hotcue1");
    EXPECT_EQ(acaoMixxx("[Channel2]", "beatloop_32_toggle"), "deck2.beatloopN32");
    EXPECT_EQ(acaoMixxx("[Channel2]", "beatloop_._toggle"), "");
    EXPECT_EQ(acaoMixxx("[Channel2]", "beatloop_1._toggle"), "");
    EXPECT_EQ(acaoMixxx("[Channel2]", "beatloop__toggle"), "");
    EXPECT_EQ(acaoMixxx("[Channel2]", "hotcue_x_activate"), "");
    EXPECT_EQ(acaoMixxx("[Channel2]", "Play"), "");
    EXPECT_EQ(acaoMixxx("[Channel12]", "play"), "");
    EXPECT_EQ(acaoMixxx("[Channel1]", "cue_gotoandplay"), "deck1.cue");
    EXPECT_EQ(acaoMixxx("[Channel1]", "beatsync"), "deck1.sync");
    EXPECT_EQ(acaoMixxx("[Channel1]", "reloop_exit"), "deck1.reloop");
    EXPECT_EQ(acaoMixxx("[Channel2]", "reloop_toggle"), "deck2.reloop");
    EXPECT_EQ(acaoMixxx("[QuickEffectRack1_[Channel2]]", "super2"), "");
    EXPECT_EQ(acaoMixxx("[Master]", "volume"), "");
    EXPECT_EQ(acaoMixxx("[Library]", "SelectTrackKnob"), "");
}

TEST(NomeParaExportar, ReplacesRunsOfOtherCharactersByOneUnderscore) {
    EXPECT_EQ(nomeParaExportar("Pioneer DDJ-FLX4"), "Pioneer_DDJ-FLX4.zundamap.json");
    EXPECT_EQ(nomeParaExportar("Aprendido (DDJ-400)"), "Aprendido_DDJ-400_.zundamap.json");
    EXPECT_EQ(nomeParaExportar("Mão  &  pé"), "M_o_p_.zundamap.json");
}

}  // namespace
