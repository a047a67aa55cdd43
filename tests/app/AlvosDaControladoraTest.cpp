#include "app/AlvosDaControladora.h"

#include <gtest/gtest.h>

#include "app/ControladoraDoPrograma.h"
#include "controller/DeckDoMotor.h"
#include "controller/TabelaDeAcoes.h"
#include "devices/AdaptadorDeDeck.h"
#include "engine/AudioContext.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

using namespace zunda;

namespace {

// The controller's actions on the real mixer and player models.
struct Cabine {
    engine::AudioContext ctx{44100};
    platform::ManualClock relogio;
    platform::ManualDispatcher ui;
    platform::DecodificadorFFmpeg decodificador{44100};
    engine::Deck a{ctx, "A", relogio, ui, decodificador}, b{ctx, "B", relogio, ui, decodificador};
    devices::AdaptadorDeDeck playerA{a}, playerB{b};
    devices::NXS2 cdj1{playerA, relogio, {.outro = &playerB}};
    devices::NXS2 cdj2{playerB, relogio, {.outro = &playerA}};
    devices::DJM900 djm{relogio};
    controller::DeckDoMotor deckA{a, b}, deckB{b, a};
    app::CdjDaControladora alvoCdj1{cdj1}, alvoCdj2{cdj2};
    app::MixerDaControladora mixer{djm};
    app::ColecaoSemVista colecao;
    controller::TabelaDeAcoes tabela{{deckA, alvoCdj1}, {deckB, alvoCdj2}, mixer, colecao, relogio};
};

TEST(AlvosDaControladora, MixerActionsSetTheMixerModelByCode) {
    Cabine c;
    int avisos = 0;
    c.djm.on("mexer", [&] { ++avisos; });
    c.tabela.executar("mix.fader2", 0.75);
    EXPECT_EQ(c.djm.valor("fader", 2), devices::Valor(0.75));
    EXPECT_EQ(c.djm.valor("fader", 1), devices::Valor(0.0));
    EXPECT_FALSE(std::holds_alternative<std::string>(c.djm.valor("corfx")));
    c.tabela.executar("mix.cfx1", 0.2);
    EXPECT_EQ(c.djm.valor("corfx"), devices::Valor(std::string("filter")));
    EXPECT_EQ(c.djm.valor("cor", 1), devices::Valor(0.2));
    c.tabela.executar("mix.cue2", 1);
    EXPECT_EQ(c.djm.valor("cue", 2), devices::Valor(true));
    c.tabela.executar("mix.cue2", 1);
    EXPECT_EQ(c.djm.valor("cue", 2), devices::Valor(false));
    c.tabela.executar("mix.fxon", 1);
    EXPECT_EQ(c.djm.valor("fxon"), devices::Valor(true));
    c.tabela.executar("mix.crossfader", 0);
    EXPECT_EQ(c.djm.valor("crossfader"), devices::Valor(0.0));
    EXPECT_EQ(avisos, 0) << "changes by code are not announced";
    // Band flags are nothing an action reads.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(c.mixer.valor("fxfreq", std::nullopt)));
}

TEST(AlvosDaControladora, PitchGoesThroughThePlayersRangeAndSyncShowsTheDecksTempo) {
    Cabine c;
    c.tabela.executar("deck1.pitch", 0.2);  // ±10 at start: −6 %
    EXPECT_DOUBLE_EQ(c.cdj1.tempoPct, -6);
    EXPECT_DOUBLE_EQ(c.a.tempo(), -6);
    c.cdj2.trocarRange();  // ±16, step 0.05
    c.tabela.executar("deck2.pitch", 1);
    EXPECT_DOUBLE_EQ(c.b.tempo(), 16);

    for (auto* d : {&c.a, &c.b}) {
        auto t = std::make_shared<engine::FaixaDoDeck>();
        t->frames = 44100 * 60;
        t->bpm = d == &c.a ? 124 : 128;
        t->analyzed = true;
        d->adotarFaixa(t);
        d->setRange(16);
    }
    c.b.setTempo(0);
    c.tabela.executar("deck1.sync", 1);
    EXPECT_TRUE(c.a.synced());
    EXPECT_NEAR(c.cdj1.tempoPct, (128 / 124.0 - 1) * 100, 1e-9);
}

}  // namespace
