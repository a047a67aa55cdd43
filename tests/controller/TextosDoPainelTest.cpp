#include "controller/TextosDoPainel.h"

#include <gtest/gtest.h>

#include "SistemaMidiFalso.h"
#include "controller/MapasDeFabrica.h"

using namespace zunda::controller;
namespace platform = zunda::platform;

namespace {

TEST(TextosDoPainel, PillFollowsTheControllersState) {
    auto midi = std::make_shared<zunda::testing::SistemaMidiFalso::Estado>();
    platform::ManualDispatcher ui;
    platform::CentralMidi host(std::make_unique<zunda::testing::SistemaMidiFalso>(midi), ui);
    platform::MemoryKeyValueStore loja;
    Controladora ctrl({}, MAPAS_DE_FABRICA, loja, host);
    EXPECT_EQ(textoDaPilula(ctrl).texto, "controladora desligada");
    ctrl.conectar();
    EXPECT_EQ(textoDaPilula(ctrl).texto, "nenhuma controladora plugada");
    ctrl.usar(ctrl.todos()[0]);
    EXPECT_EQ(textoDaPilula(ctrl).texto, "sem controladora · mapa Pioneer DDJ-FLX4");
    EXPECT_FALSE(textoDaPilula(ctrl).ok);
    midi->fontes = {zunda::testing::porta(0, "DDJ-FLX4 MIDI 1")};
    ctrl.conectar();
    EXPECT_EQ(textoDaPilula(ctrl).texto, "DDJ-FLX4 MIDI 1 · Pioneer DDJ-FLX4");
    EXPECT_TRUE(textoDaPilula(ctrl).ok);
    // A mapping picked by hand that does not serve the port keeps the port in the pill.
    ctrl.usar(ctrl.todos()[1], ctrl.porta());
    EXPECT_EQ(textoDaPilula(ctrl).texto, "DDJ-FLX4 MIDI 1 · Pioneer DDJ-400");
}

TEST(TextosDoPainel, BindingsOptionsMonitorAndNotices) {
    const Mapa& fabrica = MAPAS_DE_FABRICA[0];
    EXPECT_EQ(textoDaLigacao(&fabrica, "deck1.play"), "nota 0b · canal 1");
    EXPECT_EQ(textoDaLigacao(&fabrica, "mix.fader1"), "CC 13 · canal 1 · 14 bits");
    EXPECT_EQ(textoDaLigacao(&fabrica, "deck2.apagarcue1"), "nota 08 · canal 11");
    EXPECT_EQ(textoDaLigacao(&fabrica, "deck3.play"), "—");
    EXPECT_EQ(textoDaLigacao(nullptr, "deck1.play"), "—");
    EXPECT_EQ(textoDaOpcao(fabrica), "Pioneer DDJ-FLX4 (93 controles)");
    const std::vector<std::uint8_t> bytes{0x90, 0x0B, 0x7F};
    EXPECT_EQ(bytesEmHex(bytes), "90 0b 7f");
    EXPECT_EQ(avisoDeImportacao(12, 0), "Importado: 12 controles.");
    EXPECT_EQ(avisoDeImportacao(0, 3),
              "Importado: 0 controles; 3 ficaram de fora (script ou função que o Zunda DJ ainda não tem).");
}

}  // namespace
