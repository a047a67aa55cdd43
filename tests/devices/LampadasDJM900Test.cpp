// The mixer's lamps: none without power, and the beat lamps on the free-running
// beat clock.
#include <gtest/gtest.h>

#include <cmath>

#include "MixerDeTeste.h"

namespace zunda::devices {
namespace {

using namespace teste;

class LampadasDJM900Test : public MixerDeTeste {};

TEST_F(LampadasDJM900Test, NoPowerNoLamps) {
    auto m = criar(99);
    m->definir("mastercue", true);
    m->definir("micon", std::string("ON"));
    const auto& cue = entrada("mastercue");
    EXPECT_TRUE(m->botaoAceso(cue));
    EXPECT_TRUE(m->lampadaMicAcesa());
    EXPECT_TRUE(m->plugar("power", false, true));
    EXPECT_FALSE(m->ligado());
    EXPECT_FALSE(m->botaoAceso(cue));
    EXPECT_FALSE(m->lampadaMicAcesa());
    EXPECT_EQ(avisos.back(), (Aviso{"traseiro", Cabo{"power", false}, 0}));
    EXPECT_FALSE(m->plugar("naoexiste", true, true));
    m->plugar("power", true);
    EXPECT_TRUE(m->botaoAceso(cue));
}

TEST_F(LampadasDJM900Test, LampsFollowTheFreeRunningBeatClock) {
    auto m = criar(99);
    // At 120 BPM a beat is 500 ms: TAP lights for its first 18 %, ON/OFF for 75 %.
    m->setBpm(120);
    m->definir("fxon", true);
    struct Caso {
        double fase;
        bool tap, on;
    };
    for (const Caso& c : {Caso{0.1, true, true}, Caso{0.5, false, true}, Caso{0.9, false, false}}) {
        const double agora = relogio.now();
        const double alvo = std::floor(agora / 500) * 500 + 500 + c.fase * 500;
        relogio.advance(alvo - agora);
        EXPECT_EQ(m->botaoAceso(entrada("tap")), c.tap) << c.fase;
        EXPECT_EQ(m->botaoAceso(entrada("fxon")), c.on) << c.fase;
    }
}

}  // namespace
}  // namespace zunda::devices
