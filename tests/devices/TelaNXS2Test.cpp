// The player's screen texts, waveform window and peaks.

#include "devices/TelaNXS2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "DeckFalso.h"
#include "devices/NXS2.h"
#include "platform/Clock.h"

namespace zunda::devices {
namespace {

TEST(TelaTextos, TimeBpmAndTempo) {
    EXPECT_EQ(formatarTempoDaTela(187.5, false), "3:07.5");
    EXPECT_EQ(formatarTempoDaTela(65, true), "-1:05.0");
    EXPECT_EQ(formatarTempoDaTela(0, false), "0:00.0");
    EXPECT_EQ(formatarTempoDaTela(59.96, false), "1:00.0");  // never "0:60.0"
    EXPECT_EQ(formatarBpm(0), "---.-");
    EXPECT_EQ(formatarBpm(127.96), "128.0");
    EXPECT_EQ(formatarTempoPct(0), "+0.00");
    EXPECT_EQ(formatarTempoPct(3.2258), "+3.23");
    EXPECT_EQ(formatarTempoPct(-1.25), "\u22121.25");
    EXPECT_EQ(formatarTempoPct(-0.001), "+0.00");  // rounds to zero: no minus
    EXPECT_EQ(formatarTempoDoJog(187.9), "3:07");
}

TEST(TelaDoPlayer, ShowsTrackTimeBpmAndKeepsThemWithoutATrack) {
    teste::DeckFalso deck;
    platform::ManualClock relogio;
    NXS2 p(deck, relogio, OpcoesNXS2{.fase = 99, .nome = "Faixa de teste"});
    EXPECT_EQ(p.tela().titulo, "Faixa de teste");
    EXPECT_EQ(p.tela().tempo, "0:00.0");
    EXPECT_EQ(p.tela().bpm, "---.-");

    deck.track_ = FaixaDoPlayer{200, 44100, {}};
    deck.livePos_ = 65 * 44100.0;
    deck.bpm_ = 0;
    p.pointerDown({188, 302});  // TIME MODE: remaining
    p.pointerUp({188, 302});
    p.desenhar();
    EXPECT_EQ(p.tela().tempo, "-2:15.0");
    EXPECT_EQ(p.tela().bpm, "---.-");

    deck.bpm_ = 124.04;
    deck.keylock_ = true;
    p.desenhar();
    EXPECT_EQ(p.tela().bpm, "124.0");
    EXPECT_TRUE(p.tela().mt);

    deck.track_.reset();
    deck.bpm_ = 0;
    p.desenhar();
    EXPECT_EQ(p.tela().tempo, "-2:15.0");
    EXPECT_EQ(p.tela().bpm, "124.0");

    p.setTempo(-2.5);
    EXPECT_EQ(p.tela().tempoPct, "\u22122.50");
    p.cobrir(true);
    EXPECT_TRUE(p.tela().coberto);
}

TEST(Onda, WindowOfEightBeatsAroundThePlayhead) {
    std::vector<float> picos(64);
    for (size_t i = 0; i < picos.size(); ++i)
        picos[i] = static_cast<float>(i) / 64;
    Onda onda;
    montarOnda(picos, 2, onda);
    ASSERT_EQ(onda.barras.size(), 234u);  // every third column below 700
    // Column 0 is 4 beats back: beat −2 wraps to index 64 − 32 = 32.
    EXPECT_FLOAT_EQ(onda.barras[0].altura, 32.0f / 64 * 153);
    EXPECT_TRUE(onda.barras[0].tocada);
    // Column 351 is just past the middle: beat 2.0114 → index 32.
    EXPECT_FLOAT_EQ(onda.barras[117].altura, 32.0f / 64 * 153);
    EXPECT_FALSE(onda.barras[117].tocada);
    // Beat lines from −2 up to below 6; bars at multiples of 4.
    ASSERT_EQ(onda.linhas.size(), 8u);
    EXPECT_DOUBLE_EQ(onda.linhas[0].x, 0);
    EXPECT_TRUE(onda.linhas[2].compasso);  // k = 0 at x 175
    EXPECT_DOUBLE_EQ(onda.linhas[2].x, 175);
    EXPECT_FALSE(onda.linhas[3].compasso);
    EXPECT_TRUE(onda.linhas[6].compasso);  // k = 4

    montarOnda({}, 2, onda);
    EXPECT_TRUE(onda.barras.empty());
    EXPECT_TRUE(onda.linhas.empty());
}

TEST(Onda, BeforeTheFirstBeatShowsTheTrackEnd) {
    std::vector<float> picos(160, 0.1f);
    picos.back() = 1;
    Onda onda;
    montarOnda(picos, 0, onda);
    // The column just left of the playhead is 1/16 beat before the first beat.
    const BarraDaOnda& b = onda.barras[116];  // x 348: beat −0.0229 → index −1 → 159
    EXPECT_FLOAT_EQ(b.altura, 153);
}

TEST(Picos, SixteenColumnsPerBeatNormalised) {
    // 120 BPM at 1600 Hz: 50 samples a column, read every fourth sample from
    // the column's first.
    const double sr = 1600;
    std::vector<float> s(1000, 0.f);
    s[100] = -0.5f;  // column 2, read (100 is its first sample)
    s[204] = 0.25f;  // column 4 starts at 200: 204 is read
    s[301] = 1.0f;   // column 6 starts at 300: 301 is skipped
    const auto p = calcularPicos(s, sr, 120);
    ASSERT_EQ(p.size(), 20u);
    EXPECT_FLOAT_EQ(p[2], 1);
    EXPECT_FLOAT_EQ(p[4], 0.5f);
    EXPECT_FLOAT_EQ(p[6], 0);

    EXPECT_TRUE(calcularPicos(s, sr, 0).empty());
    const auto silencio = calcularPicos(std::vector<float>(500, 0.f), sr, 120);
    ASSERT_EQ(silencio.size(), 10u);
    EXPECT_FLOAT_EQ(silencio[3], 0);
}

TEST(Picos, AlignedPeaksStartAtTheFirstBeat) {
    // 120 BPM at 1600 Hz: 50 samples a column, the first beat at frame 130.
    const double sr = 1600;
    std::vector<float> s(1000, 0.f);
    s[100] = 1.0f;   // before the first beat: not shown
    s[130] = 0.5f;   // column 0 starts here
    s[234] = 0.25f;  // column 2 spans 230 to 280: 234 is read
    s[999] = 0.1f;   // the last column (980 to 1030) runs past the end, read as silence there
    const auto p = picosAlinhados(s, sr, 120, 130);
    ASSERT_EQ(p.size(), 17u);  // (1000 − 130) / 50
    EXPECT_FLOAT_EQ(p[0], 1);
    EXPECT_FLOAT_EQ(p[2], 0.5f);
    EXPECT_FLOAT_EQ(p[1], 0);
    // A first beat at 0 gives the same columns as the peaks from the start.
    EXPECT_EQ(picosAlinhados(s, sr, 120, 0), calcularPicos(s, sr, 120));
    // Fractional column edges fall on their integer parts: 130.6 reads 130.
    EXPECT_FLOAT_EQ(picosAlinhados(s, sr, 120, 130.6)[0], 1);
    // A first beat at the very end still gives one (silent) column; no tempo gives none.
    const auto fim = picosAlinhados(s, sr, 120, 990);
    ASSERT_EQ(fim.size(), 1u);
    EXPECT_FLOAT_EQ(fim[0], 0);
    EXPECT_TRUE(picosAlinhados(s, sr, 0, 0).empty());
}

TEST(TelaLayout, TitleBandAndFooterFillTheScreenTopToBottom) {
    const LayoutDaTela l = layoutDaTela();
    const Caixa lcd = nxs2::LCD;
    for (const Caixa& c : {l.topo, l.faixa, l.rodape}) {
        EXPECT_GE(c.x0, lcd.x0);
        EXPECT_LE(c.x1, lcd.x1);
        EXPECT_GE(c.y0, lcd.y0);
        EXPECT_LE(c.y1, lcd.y1);
    }
    // The margins are 0.8 % of the panel's width, the gaps 0.6 %.
    EXPECT_NEAR(l.topo.y0 - lcd.y0, 0.008 * 972, 1e-9);
    EXPECT_NEAR(l.faixa.y0 - l.topo.y1, 0.006 * 972, 1e-9);
    EXPECT_NEAR(l.rodape.y0 - l.faixa.y1, 0.006 * 972, 1e-9);
    EXPECT_NEAR(lcd.y1 - l.rodape.y1, 0.008 * 972, 1e-9);
    // The lines hold their texts (3.4 % and 2.7 % of the width); the band takes the rest.
    EXPECT_GE(l.topo.altura(), 0.034 * 972);
    EXPECT_GE(l.rodape.altura(), 0.027 * 972);
    EXPECT_GT(l.faixa.altura(), lcd.altura() / 2);
}

}  // namespace
}  // namespace zunda::devices
