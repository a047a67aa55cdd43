#include "controller/MapasDeFabrica.h"

#include <gtest/gtest.h>

#include <set>

using namespace zunda::controller;

namespace {

const Controle* achar(const std::string& acao) {
    for (const Controle& c : controlesDeFabrica()) {
        if (c.acao == acao) return &c;
    }
    return nullptr;
}

TEST(MapasDeFabrica, TwoMapsShareTheNinetyThreeControls) {
    ASSERT_EQ(MAPAS_DE_FABRICA.size(), 2u);
    const Mapa& flx4 = MAPAS_DE_FABRICA[0];
    const Mapa& ddj400 = MAPAS_DE_FABRICA[1];
    EXPECT_EQ(flx4.nome, "Pioneer DDJ-FLX4");
    EXPECT_EQ(flx4.portas, std::vector<std::string>{"DDJ-FLX4"});
    EXPECT_EQ(flx4.fonte, "Lista oficial de mensagens MIDI da Pioneer DJ");
    EXPECT_EQ(ddj400.nome, "Pioneer DDJ-400");
    EXPECT_EQ(ddj400.portas, std::vector<std::string>{"DDJ-400"});
    EXPECT_EQ(ddj400.fonte, "Lista oficial de mensagens MIDI da Pioneer DJ (mesma tabela da FLX4)");
    for (const Mapa& m : MAPAS_DE_FABRICA) {
        EXPECT_EQ(m.formato, "rezodiz-mapa/1");
        EXPECT_EQ(m.conferido, "a conferir com a controladora na mão");
        EXPECT_EQ(m.controles, controlesDeFabrica());
    }
    const auto& cs = controlesDeFabrica();
    ASSERT_EQ(cs.size(), 93u);
    // Order: deck 1's 44, deck 2's 44, then the globals.
    EXPECT_EQ(cs[0].acao, "deck1.play");
    EXPECT_EQ(cs[44].acao, "deck2.play");
    EXPECT_EQ(cs[88].acao, "mix.crossfader");
    EXPECT_EQ(cs[92].acao, "mix.fxnivel");
    std::set<std::string> acoes;
    for (const Controle& c : cs)
        acoes.insert(c.acao);
    EXPECT_EQ(acoes.size(), 93u) << "each control drives its own action";
}

TEST(MapasDeFabrica, ControlsCarryTheMakersMessages) {
    struct Caso {
        std::string acao;
        Controle esperado;
    };
    const std::vector<Caso> casos = {
        {"deck1.play", {.st = 0x90, .ch = 0, .d1 = 0x0B, .acao = "deck1.play", .tipo = "botao"}},
        {"deck2.sync", {.st = 0x90, .ch = 1, .d1 = 0x58, .acao = "deck2.sync", .tipo = "botao"}},
        {"deck1.pitch", {.st = 0xB0, .ch = 0, .d1 = 0x00, .lsb = 0x20, .acao = "deck1.pitch", .tipo = "abs14"}},
        {"deck2.jog", {.st = 0xB0, .ch = 1, .d1 = 0x21, .acao = "deck2.jog", .tipo = "rel64"}},
        {"deck1.jogbusca", {.st = 0xB0, .ch = 0, .d1 = 0x23, .acao = "deck1.jogbusca", .tipo = "rel64"}},
        {"mix.fader1", {.st = 0xB0, .ch = 0, .d1 = 0x13, .lsb = 0x33, .acao = "mix.fader1", .tipo = "abs14"}},
        {"mix.cfx1", {.st = 0xB0, .ch = 6, .d1 = 0x17, .lsb = 0x37, .acao = "mix.cfx1", .tipo = "abs14"}},
        {"mix.cfx2", {.st = 0xB0, .ch = 6, .d1 = 0x18, .lsb = 0x38, .acao = "mix.cfx2", .tipo = "abs14"}},
        {"lib.carregar1", {.st = 0x90, .ch = 6, .d1 = 0x46, .acao = "lib.carregar1", .tipo = "botao"}},
        {"lib.carregar2", {.st = 0x90, .ch = 6, .d1 = 0x47, .acao = "lib.carregar2", .tipo = "botao"}},
        {"deck1.hotcue1", {.st = 0x90, .ch = 7, .d1 = 0x00, .acao = "deck1.hotcue1", .tipo = "botao"}},
        {"deck1.apagarcue8", {.st = 0x90, .ch = 8, .d1 = 0x0F, .acao = "deck1.apagarcue8", .tipo = "botao"}},
        {"deck2.beatloop8", {.st = 0x90, .ch = 9, .d1 = 0x67, .acao = "deck2.beatloop8", .tipo = "botao"}},
        {"deck2.apagarcue1", {.st = 0x90, .ch = 10, .d1 = 0x08, .acao = "deck2.apagarcue1", .tipo = "botao"}},
        {"mix.crossfader", {.st = 0xB0, .ch = 6, .d1 = 0x1F, .lsb = 0x3F, .acao = "mix.crossfader", .tipo = "abs14"}},
        {"lib.navegar", {.st = 0xB0, .ch = 6, .d1 = 0x40, .acao = "lib.navegar", .tipo = "rel2c"}},
        {"lib.entrar", {.st = 0x90, .ch = 6, .d1 = 0x41, .acao = "lib.entrar", .tipo = "botao"}},
        {"mix.fxon", {.st = 0x90, .ch = 4, .d1 = 0x47, .acao = "mix.fxon", .tipo = "botao"}},
        {"mix.fxnivel", {.st = 0xB0, .ch = 4, .d1 = 0x02, .lsb = 0x22, .acao = "mix.fxnivel", .tipo = "abs14"}},
    };
    for (const Caso& c : casos) {
        const Controle* achado = achar(c.acao);
        ASSERT_NE(achado, nullptr) << c.acao;
        EXPECT_EQ(*achado, c.esperado) << c.acao;
    }
}

TEST(Acoes, FortyFourLearnRecordsInOrder) {
    ASSERT_EQ(ACOES.size(), 44u);
    EXPECT_EQ(ACOES[0].id, "deck1.play");
    EXPECT_EQ(ACOES[0].nome, "Deck 1 PLAY");
    EXPECT_EQ(ACOES[0].tipo, "botao");
    EXPECT_EQ(ACOES[3].nome, "Deck 1 pitch");
    EXPECT_EQ(ACOES[3].tipo, "abs7");
    EXPECT_EQ(ACOES[4].tipo, "rel64");
    EXPECT_EQ(ACOES[21].id, "deck2.play");
    EXPECT_EQ(ACOES[21 + 11].id, "deck2.hotcue3");
    EXPECT_EQ(ACOES[21 + 11].nome, "Deck 2 HOT CUE C");
    EXPECT_EQ(ACOES[20].id, "lib.carregar1");
    EXPECT_EQ(ACOES[20].nome, "Carregar no deck 1");
    EXPECT_EQ(ACOES[17].nome, "Canal 1 filtro");
    EXPECT_EQ(ACOES[19].nome, "Canal 1 CUE fone");
    EXPECT_EQ(ACOES[42].id, "mix.crossfader");
    EXPECT_EQ(ACOES[43].id, "lib.navegar");
    EXPECT_EQ(ACOES[43].tipo, "rel2c");
    // Every learnable action is one the factory mapping also drives.
    for (const AcaoAprendivel& a : ACOES)
        EXPECT_NE(achar(a.id), nullptr) << a.id;
}

}  // namespace
