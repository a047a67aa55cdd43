// The player panel driving the engine's real Deck through the adapter.

#include "devices/AdaptadorDeDeck.h"

#include <gtest/gtest.h>

#include "devices/NXS2.h"
#include "engine/AudioContext.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

namespace zunda::devices {
namespace {

class AdaptadorTest : public ::testing::Test {
protected:
    engine::AudioContext ctx;
    platform::ManualClock relogio;
    platform::ManualDispatcher despacho;
    platform::DecodificadorFFmpeg decodificador{44100};
    engine::Deck a{ctx, "A", relogio, despacho, decodificador};
    engine::Deck b{ctx, "B", relogio, despacho, decodificador};
    AdaptadorDeDeck da{a};
    AdaptadorDeDeck db{b};
    NXS2 painel{da, relogio, OpcoesNXS2{.fase = 99, .outro = &db}};

    void clicar(double x, double y, bool shift = false) {
        painel.pointerDown({x, y, 1, shift});
        painel.pointerUp({x, y, 1, shift});
    }

    void carregar(engine::Deck& d) {
        auto t = std::make_shared<engine::FaixaDoDeck>();
        t->duration = 10;
        t->frames = 441000;
        t->sr = 44100;
        t->picos.assign(100, 0.5f);
        d.adotarFaixa(t);
    }
};

TEST_F(AdaptadorTest, PanelControlsReachTheDeck) {
    const auto seqAntes = a.seq();
    painel.pointerDown({900, 850});
    painel.pointerUp({900, 850});
    EXPECT_DOUBLE_EQ(a.tempo(), -10);
    clicar(900, 773);  // MASTER TEMPO
    EXPECT_TRUE(a.keylock());
    clicar(926, 528);  // JOG MODE
    EXPECT_FALSE(a.vinyl());
    clicar(188, 357);  // QUANTIZE, written into the deck's field
    EXPECT_FALSE(a.quantize());
    clicar(930, 628);  // MASTER
    EXPECT_TRUE(a.isMaster());
    clicar(178, 603);  // SLIP
    EXPECT_TRUE(a.slip());
    // TOUCH/BRAKE sends a configuration command.
    const auto seqAntesDoKnob = a.seq();
    painel.pointerDown({901, 361});
    painel.pointerMove({901, 301});
    painel.pointerUp({901, 301});
    EXPECT_EQ(a.seq(), seqAntesDoKnob + 1);
    EXPECT_GT(a.seq(), seqAntes);
}

TEST_F(AdaptadorTest, TransportHotCuesAndScreenWithATrack) {
    clicar(68, 1175);  // PLAY without a track: the deck ignores it
    EXPECT_FALSE(a.playing());

    carregar(a);
    painel.pointerDown({68, 1175});
    EXPECT_TRUE(a.playing());
    painel.pointerUp({68, 1175});
    clicar(70, 334);  // HOT CUE A stores the position
    ASSERT_TRUE(a.hotCues()[0].has_value());
    painel.desenhar();
    EXPECT_TRUE(painel.lampadas().hotcue[0]);
    EXPECT_TRUE(painel.lampadas().play);
    EXPECT_TRUE(painel.lampadas().usb);
    EXPECT_EQ(painel.tela().tempo, "0:00.0");
    EXPECT_FALSE(painel.tela().onda.barras.empty());
    clicar(70, 334, true);  // Shift deletes it
    EXPECT_FALSE(a.hotCues()[0].has_value());

    // BEAT SYNC with unanalysed tracks is refused by the deck: the readout keeps the panel's tempo.
    carregar(b);
    painel.setTempo(1.5);
    clicar(870, 628);
    EXPECT_FALSE(a.synced());
    EXPECT_EQ(painel.tela().tempoPct, "+1.50");
}

}  // namespace
}  // namespace zunda::devices
