// The mixer model as a whole: values set by code and by the student, who is
// told, the starting values and the snapshot.
#include <gtest/gtest.h>

#include <cmath>

#include "MixerDeTeste.h"

namespace zunda::devices {
namespace {

using namespace teste;

class DJM900Test : public MixerDeTeste {};

TEST_F(DJM900Test, DefinirWithoutAChannelSetsAllFourAndTellsNobody) {
    auto m = criar(6);
    EXPECT_TRUE(m->definir("fader", 0.7));
    for (int c = 1; c <= 4; ++c)
        EXPECT_DOUBLE_EQ(num(m->valor("fader", c)), 0.7);
    m->definir("fader", 0.2, 3);
    EXPECT_DOUBLE_EQ(num(m->valor("fader")), 0.7);  // channel 1 when none is given
    EXPECT_DOUBLE_EQ(num(m->valor("fader", 3)), 0.2);
    // Global ids ignore a channel.
    EXPECT_TRUE(m->definir("master", 1.5, 2));
    EXPECT_DOUBLE_EQ(num(m->valor("master")), 1);
    EXPECT_TRUE(avisos.empty());
    EXPECT_TRUE(eventos.empty());
}

TEST_F(DJM900Test, InicialListsAndSingleValues) {
    auto m = criar(6, {{"fader", std::vector<Valor>{0.85, 0.85, 0.0, 0.0}},
                       {"trim", Valor{0.6}},
                       {"hi", std::vector<Valor>{0.3}},
                       {"corfx", Valor{std::string("filter")}},
                       {"fxbeat", Valor{std::string("4")}}});
    const double faders[] = {0.85, 0.85, 0, 0};
    for (int c = 1; c <= 4; ++c) {
        EXPECT_DOUBLE_EQ(num(m->valor("fader", c)), faders[c - 1]) << c;
        EXPECT_DOUBLE_EQ(num(m->valor("trim", c)), 0.6) << c;
        EXPECT_DOUBLE_EQ(num(m->valor("hi", c)), c == 1 ? 0.3 : 0.5) << c;  // the rest keep their defaults
    }
    EXPECT_EQ(txt(m->valor("corfx")), "filter");
    EXPECT_EQ(txt(m->valor("fxbeat")), "1");  // ECHO's own start; `inicial` cannot set it
    EXPECT_TRUE(avisos.empty());
}

TEST_F(DJM900Test, DefaultsAsTheDeviceStarts) {
    OpcoesDJM900 o;
    o.ligacao = {"cd", "LINE", "Phono", "DIGITAL"};
    DJM900 m(relogio, o);
    const EstadoDJM s = m.estado();
    EXPECT_EQ(s.fase, 6);
    EXPECT_TRUE(s.ligado);
    EXPECT_EQ(s.canais[0].input, "CD");
    EXPECT_EQ(s.canais[2].input, "PHONO");
    EXPECT_EQ(s.canais[1].assign, "THRU");
    EXPECT_DOUBLE_EQ(s.canais[0].fader, 0);
    EXPECT_DOUBLE_EQ(s.master, 0.8);
    EXPECT_DOUBLE_EQ(s.crossfader, 0.5);
    EXPECT_DOUBLE_EQ(s.curvafader, 1);
    EXPECT_DOUBLE_EQ(s.mic.mic, 0);
    EXPECT_DOUBLE_EQ(s.mic.michi, 0.5);
    EXPECT_EQ(s.mic.micon, "OFF");
    EXPECT_EQ(s.split, "STEREO");
    EXPECT_EQ(s.corfx, "");
    EXPECT_EQ(s.fx.efeito, "echo");
    EXPECT_EQ(s.fx.canal, "MASTER");
    EXPECT_EQ(s.fx.modo, "AUTO");
    EXPECT_DOUBLE_EQ(s.fx.bpm, 128);
    EXPECT_EQ(s.fx.ms, 469);
    EXPECT_TRUE(s.cabos.at("ch1-cd"));
    EXPECT_FALSE(s.cabos.at("ch2-phono"));  // channel 2 is plugged into LINE, which it lacks
    EXPECT_TRUE(s.cabos.at("ch3-phono"));
    EXPECT_TRUE(s.cabos.at("ch4-digital"));
    EXPECT_FALSE(s.cabos.at("booth"));
    EXPECT_DOUBLE_EQ(s.canais[0].nivel, -120);
}

TEST_F(DJM900Test, CodeTellsNobodyThePointerTellsBoth) {
    auto m = criar(6);
    m->definir("cue", true, 2);
    EXPECT_TRUE(avisos.empty());
    tocar(*m, 127.8, 211);  // channel 2's CUE
    EXPECT_FALSE(ligadoDe(m->valor("cue", 2)));
    const Aviso esperado{"cue", false, 2};
    EXPECT_EQ(avisos, std::vector<Aviso>{esperado});
    EXPECT_EQ(eventos, std::vector<Aviso>{esperado});
    // `definir` asked to tell does tell.
    m->definir("master", 0.3, 0, true);
    EXPECT_EQ(eventos.back(), (Aviso{"master", 0.3, 0}));
}

TEST_F(DJM900Test, TheTooltipNamesTheControlItsChannelAndItsValue) {
    auto m = criar(99);
    m->definir("hi", 0.62, 1);
    m->definir("fader", 0.4, 2);
    // Where the pointer takes the control.
    const auto centro = [](const std::string& id, int canal) {
        for (const djm::Entrada& e : djm::REGISTRO())
            if (e.id == id && e.canal == canal) return e.toqueRedondo ? e.centro : e.toque.centro();
        return Ponto{};
    };
    EXPECT_EQ(m->dicaEm(centro("hi", 1)), "HI (canal 1): 62 %");
    EXPECT_NE(m->dicaEm(centro("fader", 2)).find("(canal 2): 40 %"), std::string::npos)
        << m->dicaEm(centro("fader", 2));
    EXPECT_EQ(m->dicaEm(Ponto{-50, -50}), "") << "off the panel";
}

}  // namespace
}  // namespace zunda::devices
