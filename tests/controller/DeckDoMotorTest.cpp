#include "controller/DeckDoMotor.h"

#include <gtest/gtest.h>

#include "controller/TabelaDeAcoes.h"
#include "engine/AudioContext.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

using namespace zunda::controller;
namespace engine = zunda::engine;
namespace platform = zunda::platform;

namespace {

class CdjParado final : public PainelCdjControlavel {
public:
    double tempoMaximo() const override { return 10; }
    double passoTempo() const override { return 0.05; }
    void setTempo(double pct) override { tempo = pct; }
    void mostrarTempo(double pct) override { mostrado = pct; }
    double tempo = 0, mostrado = 0;
};

class MixerParado final : public MixerControlavel {
public:
    void definir(const std::string&, const ValorDeControle&, std::optional<int>) override {}
    ValorDeControle valor(const std::string&, std::optional<int>) const override { return {}; }
};

class ColecaoVazia final : public ColecaoControlavel {
public:
    int quantidade() const override { return 0; }
    int selecionada() const override { return 0; }
    void selecionar(int) override {}
    void carregar(int, int) override {}
};

void carregar(engine::Deck& d, double bpm) {
    auto t = std::make_shared<engine::FaixaDoDeck>();
    t->frames = 44100 * 60;
    t->sr = 44100;
    t->duration = 60;
    t->bpm = bpm;
    t->analyzed = true;
    d.adotarFaixa(t);
}

// The action table driving the engine's own decks through the adapter.
TEST(DeckDoMotor, TheActionTableDrivesTheEnginesDecks) {
    engine::AudioContext ctx{44100};
    platform::ManualClock relogio;
    platform::ManualDispatcher ui;
    const platform::DecodificadorFFmpeg decodificador(44100);
    engine::Deck a{ctx, "A", relogio, ui, decodificador}, b{ctx, "B", relogio, ui, decodificador};
    a.setRange(16);
    b.setRange(16);
    DeckDoMotor deckA(a, b), deckB(b, a);
    CdjParado cdj1, cdj2;
    MixerParado mixer;
    ColecaoVazia colecao;
    TabelaDeAcoes tabela({deckA, cdj1}, {deckB, cdj2}, mixer, colecao, relogio);

    EXPECT_FALSE(deckA.temFaixa());
    EXPECT_EQ(deckA.sampleRate(), 0);
    tabela.executar("deck1.jogbusca", 4);
    EXPECT_EQ(a.seq(), 0) << "a search without a track sends nothing";

    carregar(a, 124);
    carregar(b, 128);
    tabela.executar("deck1.jogbusca", 4);
    EXPECT_DOUBLE_EQ(a.pos(), 44100);
    EXPECT_FALSE(a.playing());

    tabela.executar("deck1.hotcue2", 1);
    ASSERT_TRUE(a.hotCues()[1]);
    tabela.executar("deck1.apagarcue2", 1);
    EXPECT_FALSE(a.hotCues()[1]);

    tabela.executar("deck1.beatloop3", 1);  // one beat
    ASSERT_TRUE(a.loop().active);
    EXPECT_NEAR(a.loop().end - a.loop().start, 44100 * 60 / 124.0, 1e-6);
    EXPECT_TRUE(deckA.loopActive());
    tabela.executar("deck1.reloop", 1);
    EXPECT_FALSE(a.loop().active);

    tabela.executar("deck1.sync", 1);
    EXPECT_TRUE(a.synced());
    EXPECT_NEAR(a.tempo(), (128 / 124.0 - 1) * 100, 1e-9);
    EXPECT_DOUBLE_EQ(cdj1.mostrado, a.tempo());

    tabela.executar("deck2.play", 1);
    EXPECT_TRUE(b.playing());
    tabela.executar("deck2.play", 0);
    EXPECT_TRUE(b.playing());
    tabela.executar("deck2.cue", 1);  // playing: back to the cue point, paused
    EXPECT_FALSE(b.playing());
}

}  // namespace
