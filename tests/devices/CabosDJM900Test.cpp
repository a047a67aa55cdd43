// The rear panel's cables and power: toggling by touch from phase 7, the
// jacks' looks, and unknown jacks.
#include <gtest/gtest.h>

#include <algorithm>

#include "MixerDeTeste.h"

namespace zunda::devices {
namespace {

using namespace teste;

class CabosDJM900Test : public MixerDeTeste {};

TEST(CabosDJM900, DefaultsFollowWhatIsConnected) {
    CabosDJM900 c({{"cd", "LINE", "Phono", "DIGITAL"}, true, true, false});
    EXPECT_TRUE(c.ligado());
    for (const char* j : {"ac", "power", "master1", "booth", "mic1", "ch1-cd", "ch3-phono", "ch4-digital"})
        EXPECT_TRUE(c.plugado(j)) << j;
    // Channel 2 is connected to LINE, which it lacks: none of its jacks is plugged.
    for (const char* j : {"master2", "mic2", "rec", "gnd", "ch1-line", "ch2-phono", "ch2-cd", "ch2-digital"})
        EXPECT_FALSE(c.plugado(j)) << j;
    EXPECT_FALSE(c.plugar("ch2-line", true));
    EXPECT_FALSE(c.plugado("ch2-line"));
    EXPECT_TRUE(c.plugar("power", false));
    EXPECT_FALSE(c.ligado());
    EXPECT_DOUBLE_EQ(c.alavancaPowerY(), djm::kPowerAlavancaDesligadaY);
    // Every jack on the panel is in the map, and found where it is drawn.
    for (const djm::Jack& j : djm::JACKS()) {
        EXPECT_TRUE(c.mapa().count(j.id)) << j.id;
        const djm::Jack* achado = CabosDJM900::jackEm(j.toque().centro());
        ASSERT_NE(achado, nullptr) << j.id;
        EXPECT_EQ(achado->id, j.id);
    }
    EXPECT_EQ(CabosDJM900::jackEm({240, 80}), nullptr);  // the LINK port is drawn only
}

TEST_F(CabosDJM900Test, RearJacksToggleFromPhaseSeven) {
    auto m = criar(6);
    m->pointerDownTraseiro({28, 30});  // POWER, closed at phase 6
    EXPECT_TRUE(m->ligado());
    EXPECT_TRUE(avisos.empty());
    m->definirFase(7);
    m->pointerDownTraseiro({28, 30});
    EXPECT_FALSE(m->ligado());
    m->pointerDownTraseiro({279, 30});  // channel 1's LINE
    EXPECT_TRUE(m->cabos().at("ch1-line"));
    m->pointerDownTraseiro({240, 80});  // the LINK port is drawn only
    EXPECT_EQ(avisos,
              (std::vector<Aviso>{{"traseiro", Cabo{"power", false}, 0}, {"traseiro", Cabo{"ch1-line", true}, 0}}));
    EXPECT_EQ(eventos.size(), 2u);
    EXPECT_EQ(m->vista(), "topo");
    m->vista("ambas");
    m->vista("lado");
    EXPECT_EQ(m->vista(), "ambas");
    OpcoesDJM900 o;
    o.vista = "de lado";
    o.cabos = {{"power", false}, {"naoexiste", true}};
    DJM900 outro(relogio, o);
    EXPECT_EQ(outro.vista(), "topo");
    EXPECT_FALSE(outro.ligado());
}

TEST_F(CabosDJM900Test, JacksAreDeadAtPhaseSixAndPulseThreeTimesAtSeven) {
    DJM900 seis(relogio);  // phase 6
    EXPECT_FALSE(seis.aparenciaDe("traseiro").vivo);
    seis.definirFase(7);
    double maior = 0;
    for (int ms = 0; ms < 3 * 2400; ms += 100) {
        maior = std::max(maior, seis.aparenciaDe("traseiro").brilho);
        relogio.advance(100);
    }
    EXPECT_GT(maior, 1.5);
    EXPECT_TRUE(seis.aparenciaDe("traseiro").vivo);
    relogio.advance(500);
    EXPECT_DOUBLE_EQ(seis.aparenciaDe("traseiro").brilho, 1);
}

}  // namespace
}  // namespace zunda::devices
