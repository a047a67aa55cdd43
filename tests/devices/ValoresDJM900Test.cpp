// The control values' table: the shape each id accepts and its default.
#include <gtest/gtest.h>

#include "MixerDeTeste.h"

namespace zunda::devices {
namespace {

using namespace teste;

class ValoresDJM900Test : public MixerDeTeste {};

TEST(ValoresDJM900, EveryIdStartsAtItsDefaultWhichFitsItsShape) {
    const ValoresDJM900 v({"CD", "PHONO", "LINE", "DIGITAL"});
    for (const Especie& e : ESPECIES()) {
        if (e.forma == Forma::fxbeat || e.id == "input") continue;
        for (int c = 1; c <= (e.porCanal ? 4 : 1); ++c) {
            EXPECT_EQ(v.valor(e.id, c), e.padrao) << e.id << c;
            EXPECT_EQ(v.normalizar(e.id, e.padrao, c), std::optional<Valor>(e.padrao)) << e.id;
        }
    }
    // INPUT SELECT starts on each channel's connection; the step is the effect's.
    EXPECT_EQ(v.texto("input", 2), "PHONO");
    EXPECT_EQ(v.texto("input", 4), "DIGITAL");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(v.valor("fxbeat")));
    struct Caso {
        const char* id;
        Valor padrao;
    };
    for (const Caso& c :
         {Caso{"fader", 0.0}, Caso{"master", 0.8}, Caso{"crossfader", 0.5}, Caso{"curvafader", 1.0}, Caso{"mic", 0.0},
          Caso{"michi", 0.5}, Caso{"micon", std::string("OFF")}, Caso{"assign", std::string("THRU")},
          Caso{"split", std::string("STEREO")}, Caso{"corfx", Valor{}}, Caso{"beatfx", std::string("echo")},
          Caso{"fxcanal", std::string("MASTER")}, Caso{"fxfreq", Bandas{}}, Caso{"tap", 0.0}})
        EXPECT_EQ(v.valor(c.id), c.padrao) << c.id;
}

TEST_F(ValoresDJM900Test, DefinirRejectsWhatDoesNotFit) {
    auto m = criar(99);
    EXPECT_FALSE(m->definir("naoexiste", 0.5));
    EXPECT_FALSE(m->definir("trim", std::string("alto")));
    EXPECT_FALSE(m->definir("curvafader", 1.5));
    EXPECT_FALSE(m->definir("assign", std::string("C")));
    EXPECT_FALSE(m->definir("input", std::string("PHONO"), 1));  // channel 1 has LINE
    EXPECT_FALSE(m->definir("input", std::string("PHONO")));     // not on every channel
    EXPECT_TRUE(m->definir("input", std::string("phono"), 2));   // any case
    EXPECT_EQ(txt(m->valor("input", 2)), "PHONO");
    EXPECT_FALSE(m->definir("corfx", std::string("wah")));
    EXPECT_FALSE(m->definir("fader", 0.5, 5));
    EXPECT_DOUBLE_EQ(num(m->valor("trim")), 0.5);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(m->valor("naoexiste")));
}

}  // namespace
}  // namespace zunda::devices
