// Two decks rendered through the engine's offline path while the UI side does
// everything a DJ does, loads included: the audio thread must neither
// allocate, free nor lock (a replaced track is freed on the UI thread).
#include <gtest/gtest.h>

#include "DeckMesa.h"
#include "GuardaDeTempoReal.h"
#include "engine/OfflineRenderer.h"

using namespace zunda::testing;
using namespace zunda::engine;
using namespace zunda::engine::teste;

namespace {

class DoisDecks final : public FonteDeSom {
public:
    DoisDecks(Deck& a, Deck& b) : a_(a), b_(b) {}
    void render(const Quantum& q, BlocoDeAudio& master, BlocoDeAudio& fone) noexcept override {
        master.mixFrom(a_.out.render(q));
        fone.mixFrom(b_.out.render(q));
    }

private:
    Deck& a_;
    Deck& b_;
};

PonteiroDoAudio sinal(std::int64_t frames, double freq) {
    return faixa(amostras(frames, [&](std::int64_t i) { return 0.4 * std::sin(i * freq * 2 * 3.14159265 / 44100); }),
                 amostras(frames, [&](std::int64_t i) { return 0.3 * std::sin(i * freq * 3 * 3.14159265 / 44100); }));
}

void instalar(Deck& d, PonteiroDoAudio audio) {
    d.pause();
    auto t = std::make_shared<FaixaDoDeck>();
    t->frames = static_cast<std::int64_t>(audio->length());
    t->bpm = 120;
    t->analyzed = true;
    d.carregarAudio(std::move(audio));
    d.adotarFaixa(t);
}

}  // namespace

TEST(DeckTempoReal, TheRenderPathNeitherAllocatesFreesNorLocks) {
    Mesa m;
    DoisDecks fonte(m.a, m.b);
    OfflineRenderer render(m.ctx);
    // Tracks are built before the measured part: building them is UI-thread work.
    std::vector<PonteiroDoAudio> faixas;
    for (int i = 0; i < 6; ++i)
        faixas.push_back(sinal(44100 * 8, 200 + 50 * i));

    zerarContagem();
    std::size_t proxima = 0;
    for (int passo = 0; passo < 60; ++passo) {
        Deck& d = passo % 2 ? m.b : m.a;
        switch (passo % 12) {
            case 0:
                instalar(d, std::move(faixas[proxima++]));  // the deck holds the only reference
                d.play();
                break;
            case 1:  // both stretches, switched while playing
                d.setKeylock(true);
                d.setKeylockQualidade(passo % 24 == 1 ? KeylockQualidade::Alta : KeylockQualidade::Rapido);
                d.setTempo(6);
                break;
            case 2:
                d.beatLoop(2);
                break;
            case 3:
                d.setSlip(true);
                d.jogTouch(true, -1.5);
                break;
            case 4:
                d.jogTouch(false);
                d.exitLoop();
                break;
            case 5:
                d.hotCue(0);
                d.beatJump(8);
                break;
            case 6:
                d.send([] {
                    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Cfg);
                    c.startT = 0.5;
                    c.brakeT = 0.5;
                    return c;
                }());
                d.togglePlay();
                break;
            case 7:
                d.togglePlay();
                d.bend(0.2);
                break;
            case 8:
                m.a.syncTo(m.b);
                break;
            case 9:
                d.cueDown();
                d.cueUp();
                break;
            default:
                d.jump(44100 * 8 - 500, true);  // runs out: ended
                break;
        }
        render.render(fonte, 4096);
        m.a.receberRelatorios();
        m.b.receberRelatorios();
    }
    const auto c = contagem();
    if (!guardaAtiva()) GTEST_SKIP() << "sanitizer build: the guard is off";
    EXPECT_EQ(c.alocacoes, 0u);
    EXPECT_EQ(c.liberacoes, 0u);
    EXPECT_EQ(c.travas, 0u);
    EXPECT_GE(proxima, 5u);
}
