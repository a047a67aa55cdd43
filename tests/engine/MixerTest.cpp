// The mixer rendered offline: laws measured on the signal, routing of cue,
// effect sends and the headphone monitor mix.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "GuardaDeTempoReal.h"
#include "MixerTestKit.h"
#include "engine/OfflineRenderer.h"
#include "engine/deck/Deck.h"
#include "engine/mixer/Mixer.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

using namespace zunda::engine;
using namespace zunda::engine::teste;

namespace {

class MixerTest : public ::testing::Test {
protected:
    AudioContext ctx;
    Mixer mixer{ctx};
    DeckDeTeste deck1, deck2, deck3;
    BlocoDeAudio master, fone;

    template <typename Depois>
    void tocar(double segundos, Depois&& depois) {
        porQuantum(ctx, quantaDe(segundos), [&](const Quantum& q) {
            master.clear(2);
            fone.clear(2);
            mixer.render(q, master, fone);
            depois();
        });
    }
    void tocar(double segundos) {
        tocar(segundos, [] {});
    }

    // A channel at unity: trim gain 1, fader open, crossfader bypassed.
    Channel& canalUnitario(DeckDeTeste& deck, int idx) {
        Channel& ch = mixer.addChannel(deck, idx);
        ch.setTrim(std::sqrt(0.5));
        ch.setFader(1);
        ch.xfAssign = "thru";
        mixer.setXfader(mixer.xfader);
        return ch;
    }
};

// Complex response at `hz` of an impulse response.
std::complex<double> resposta(const std::vector<float>& h, double hz) {
    std::complex<double> soma = 0;
    for (std::size_t n = 0; n < h.size(); ++n)
        soma += static_cast<double>(h[n]) *
                std::polar(1.0, -2 * std::numbers::pi * hz * static_cast<double>(n) / kSampleRate);
    return soma;
}

}  // namespace

TEST_F(MixerTest, TrimAndMasterLevelFollowTheirLaws) {
    deck1.seno(1000, 0.25, 1000, 0.25);
    Channel& ch = mixer.addChannel(deck1, 0);
    ch.xfAssign = "thru";
    mixer.setXfader(0.5);
    struct {
        double trim, ganho;
    } const trims[] = {{-1, 0.98}, {0.5, 0.5}, {0.7, 0.98}, {1.0, 2.0}};  // -1: as built
    for (const auto& caso : trims) {
        if (caso.trim >= 0) ch.setTrim(caso.trim);
        tocar(0.3);
        Captura eq;
        tocar(0.25, [&] { eq.add(ch.eqBlock()); });
        EXPECT_NEAR(amplitudeHann(eq.l, 1000) / 0.25, caso.ganho, 1e-3 * caso.ganho) << "trim " << caso.trim;
    }
    ch.setTrim(0.5);
    struct {
        double nivel, ganho;
    } const niveis[] = {{-1, 0.64}, {0.5, 0.25}, {1.0, 1.0}, {0.0, 0.0}};
    for (const auto& caso : niveis) {
        if (caso.nivel >= 0) mixer.setMasterLevel(caso.nivel);
        tocar(0.5);
        Captura programa, depois;
        tocar(0.25, [&] {
            programa.add(mixer.programBlock());
            depois.add(mixer.masterLevelBlock());
        });
        EXPECT_NEAR(amplitudeHann(depois.r, 1000) / amplitudeHann(programa.r, 1000), caso.ganho, 1e-3) << caso.nivel;
    }
}

TEST_F(MixerTest, EqLawAtTheBandCentreAndKill) {
    deck1.seno(1000, 0.25, 1000, 0.25);
    Channel& ch = canalUnitario(deck1, 0);
    struct {
        double v, db, tolerancia;
    } const casos[] = {{0.0, -70, 0.5}, {0.02, -70, 0.5},  {0.03, -24.44, 0.05}, {0.25, -13, 0.05},
                       {0.5, 0, 0.05},  {0.75, 4.5, 0.05}, {1.0, 9, 0.05}};
    for (const auto& caso : casos) {
        ch.setEQ("mid", caso.v);
        tocar(0.3);
        Captura eq;
        tocar(0.5, [&] { eq.add(ch.eqBlock()); });
        EXPECT_NEAR(db(amplitudeHann(eq.l, 1000) / 0.25), caso.db, caso.tolerancia) << "EQ " << caso.v;
    }
    ch.setEQ("mid", 0.5);
    ch.setEQ("bass", 0.0);  // not a band: ignored
    // The shelves kill far from their corners too (at 30 Hz and 16 kHz).
    struct {
        const char* banda;
        double hz;
    } const kills[] = {{"low", 30}, {"high", 16000}};
    for (const auto& kill : kills) {
        deck1.seno(kill.hz, 0.25, kill.hz, 0.25);
        tocar(0.3);
        Captura antes;
        tocar(0.5, [&] { antes.add(ch.eqBlock()); });
        ch.setEQ(kill.banda, 0.02);
        tocar(0.3);
        Captura depois;
        tocar(0.5, [&] { depois.add(ch.eqBlock()); });
        EXPECT_GT(db(amplitudeHann(antes.l, kill.hz) / 0.25), -2.0) << kill.banda;
        EXPECT_LT(db(amplitudeHann(depois.l, kill.hz) / 0.25), -60.0) << kill.banda;
        ch.setEQ(kill.banda, 0.5);
    }
}

TEST_F(MixerTest, ColorFilterFrequencyAndResonanceFromTheRenderedResponse) {
    Channel& ch = canalUnitario(deck1, 0);
    struct {
        double v;
        bool passaBaixa;
        double hz, qDb;
    } const casos[] = {{0.25, true, 2202.5, 3.7}, {0.75, false, 424.26, 3.7}};
    for (const auto& caso : casos) {
        ch.setColor(caso.v);
        tocar(0.5);
        deck1.out.impulso = ctx.framesRendered();
        Captura h;
        tocar(0.2, [&] { h.add(ch.colorBlock()); });
        deck1.out.impulso = -1;
        // A biquad low-pass is at −90° at its corner (a high-pass at +90°), where its gain is its Q.
        const double alvo = caso.passaBaixa ? -std::numbers::pi / 2 : std::numbers::pi / 2;
        double a = caso.hz / 3, b = caso.hz * 3;
        for (int k = 0; k < 60; ++k) {
            const double m = std::sqrt(a * b);
            const double fase = std::arg(resposta(h.l, m));
            // Phase falls with frequency for both types.
            (fase > alvo ? a : b) = m;
        }
        const double canto = std::sqrt(a * b);
        EXPECT_NEAR(canto / caso.hz, 1.0, 0.01) << "COLOR " << caso.v;
        EXPECT_NEAR(db(std::abs(resposta(h.l, canto))), caso.qDb, 0.1) << "COLOR " << caso.v;
    }
}

TEST_F(MixerTest, CrossfaderCurvesAndThru) {
    DeckDeTeste* decks[] = {&deck1, &deck2, &deck3};
    Channel* canais[3];
    for (int i = 0; i < 3; ++i) {
        decks[i]->seno(500 + 300 * i, 0.25, 500 + 300 * i, 0.25);
        canais[i] = &mixer.addChannel(*decks[i], i);
        canais[i]->setFader(1);
    }
    EXPECT_EQ(canais[0]->xfAssign, "a");
    EXPECT_EQ(canais[1]->xfAssign, "b");
    canais[2]->xfAssign = "thru";
    struct {
        const char* curva;
        double x;
        double ganho[3];  // channels on A, B, THRU
    } const casos[] = {
        {"mix", 0.5, {0.7071, 0.7071, 1}}, {"sharp", 0.5, {0.5, 0.5, 1}},    {"sharp", 0.3, {1, 0, 1}},
        {"mix", 0.3, {0.8910, 0.4540, 1}}, {"sharp", 0.51, {0.25, 0.75, 1}}, {"mix", 1.0, {0, 1, 1}},
        {"mix", 1.7, {0, 1, 1}},  // past the end: the end, never an inverted side
    };
    for (const auto& caso : casos) {
        mixer.setXCurve(caso.curva);
        mixer.setXfader(caso.x);
        tocar(0.3);
        Captura antes[3], depois[3];
        tocar(0.2, [&] {
            for (int i = 0; i < 3; ++i) {
                antes[i].add(canais[i]->colorBlock());
                depois[i].add(canais[i]->outputBlock());
            }
        });
        for (int i = 0; i < 3; ++i) {
            const double hz = 500 + 300 * i;
            EXPECT_NEAR(amplitudeHann(depois[i].l, hz) / amplitudeHann(antes[i].l, hz), caso.ganho[i], 1e-3)
                << caso.curva << " " << caso.x << " channel " << i;
        }
    }
}

TEST_F(MixerTest, ClosedFaderWithCueIsHeardInTheHeadphonesButNotInTheEffect) {
    deck1.seno(440, 0.5, 440, 0.5);
    Channel& ch = mixer.addChannel(deck1, 0);
    ch.setFader(0);
    ch.setCue(true);
    mixer.setFxChannel("ch1");
    mixer.setMonitor("cue");
    tocar(0.6);
    // A fresh echo at full depth: anything entering it would come back for seconds.
    mixer.fx.setType("echo");
    mixer.fx.setDepth(1);
    mixer.fx.setOn(true);
    Captura fone, efeito, limitado;
    tocar(1.5, [&] {
        fone.add(mixer.monitorBlock());
        efeito.add(mixer.fxInputBlock());
        limitado.add(mixer.limitedBlock());
    });
    // Pre-fader cue: 0.5 × trim 0.98 × cue level 0.8, both ears.
    EXPECT_NEAR(amplitudeHann(fone.l, 440), 0.5 * 0.98 * 0.8, 1e-3);
    EXPECT_NEAR(amplitudeHann(fone.r, 440), 0.5 * 0.98 * 0.8, 1e-3);
    EXPECT_EQ(pico(efeito.l, 0, efeito.l.size()), 0.0);
    EXPECT_EQ(pico(efeito.r, 0, efeito.r.size()), 0.0);
    EXPECT_EQ(pico(limitado.l, 0, limitado.l.size()), 0.0);

    // Opening the fader sends the channel into the effect and the master.
    ch.setFader(1);
    efeito.clear();
    limitado.clear();
    tocar(1.0, [&] {
        efeito.add(mixer.fxInputBlock());
        limitado.add(mixer.limitedBlock());
    });
    EXPECT_GT(amplitudeHann(efeito.l, 440, 4410), 0.3);
    EXPECT_GT(pico(limitado.l, 22050, limitado.l.size()), 0.2);
}

TEST_F(MixerTest, SplitPutsCueLeftAndMasterRightAndIgnoresCueMix) {
    // Channel 1 only in the cue (fader closed), channel 2 only in the master (no cue).
    deck1.seno(300, 0.25, 500, 0.25);
    deck2.seno(700, 0.25, 1100, 0.25);
    Channel& ch1 = mixer.addChannel(deck1, 0);
    mixer.addChannel(deck2, 1);
    ch1.setFader(0);
    ch1.setCue(true);
    auto ouvir = [&] {
        tocar(0.3);
        Captura c;
        tocar(0.5, [&] { c.add(mixer.monitorBlock()); });
        return c;
    };
    auto presente = [](const std::vector<float>& x, double hz) { return amplitudeHann(x, hz) > 0.02; };
    auto ausente = [](const std::vector<float>& x, double hz) { return amplitudeHann(x, hz) < 1e-4; };

    mixer.setMonitor("split");
    Captura c = ouvir();
    EXPECT_NEAR(amplitudeHann(c.l, 300), 0.25 * 0.98 * 0.8, 1e-3);  // cue left
    EXPECT_TRUE(ausente(c.l, 700) && ausente(c.l, 500) && ausente(c.l, 1100));
    EXPECT_TRUE(presente(c.r, 1100));  // master right
    EXPECT_TRUE(ausente(c.r, 300) && ausente(c.r, 500) && ausente(c.r, 700));

    mixer.setCueMix(1);  // ignored in split
    c = ouvir();
    EXPECT_NEAR(amplitudeHann(c.l, 300), 0.25 * 0.98 * 0.8, 1e-3);
    EXPECT_TRUE(ausente(c.r, 500));

    mixer.setMonitor("master");
    c = ouvir();
    EXPECT_TRUE(presente(c.l, 700) && presente(c.r, 1100));
    EXPECT_TRUE(ausente(c.l, 300) && ausente(c.r, 500));

    mixer.setCueMix(0);  // only the cue
    c = ouvir();
    EXPECT_NEAR(amplitudeHann(c.l, 300), 0.25 * 0.98 * 0.8, 1e-3);
    EXPECT_NEAR(amplitudeHann(c.r, 500), 0.25 * 0.98 * 0.8, 1e-3);
    EXPECT_TRUE(ausente(c.l, 700) && ausente(c.r, 1100));

    mixer.setCueMix(0.5);  // a linear blend
    c = ouvir();
    EXPECT_NEAR(amplitudeHann(c.l, 300), 0.5 * 0.25 * 0.98 * 0.8, 1e-3);
    EXPECT_TRUE(presente(c.l, 700));
}

TEST_F(MixerTest, FxChannelSelectsOneSourceAndIgnoresUnknownKeys) {
    deck1.seno(440, 0.25, 440, 0.25);
    deck2.seno(660, 0.25, 660, 0.25);
    mixer.addChannel(deck1, 0).setFader(1);
    mixer.addChannel(deck2, 1).setFader(1);
    auto efeito = [&] {
        tocar(0.6);
        Captura c;
        tocar(0.25, [&] { c.add(mixer.fxInputBlock()); });
        return c;
    };
    // Channel output: 0.25 × trim 0.98 × crossfader 0.7071 at the centre.
    const double canal = 0.25 * 0.98 * std::cos(std::numbers::pi / 4);
    Captura c = efeito();  // "master": the whole program
    EXPECT_NEAR(amplitudeHann(c.l, 440), canal, 1e-3);
    EXPECT_NEAR(amplitudeHann(c.l, 660), canal, 1e-3);

    mixer.setFxChannel("ch2");
    EXPECT_EQ(mixer.fxSel, "ch2");
    c = efeito();
    EXPECT_LT(amplitudeHann(c.l, 440), 1e-5);
    EXPECT_NEAR(amplitudeHann(c.l, 660), canal, 1e-3);

    mixer.setFxChannel("ch3");  // no third channel: nothing changes
    EXPECT_EQ(mixer.fxSel, "ch2");
    c = efeito();
    EXPECT_LT(amplitudeHann(c.l, 440), 1e-5);
    EXPECT_NEAR(amplitudeHann(c.l, 660), canal, 1e-3);
}

TEST_F(MixerTest, MeterReadsThePeakBeforeTheFader) {
    deck1.seno(441, 0.5, 441, 0.5);
    Channel& ch = canalUnitario(deck1, 0);
    EXPECT_EQ(ch.level(), 0.0);
    ch.setFader(0);
    tocar(0.3);
    EXPECT_NEAR(ch.level(), 0.5, 1.0 / 128);
    ch.setColor(0.0);  // the meter follows the COLOR filter: 441 Hz passes a 220 Hz low-pass weakly
    tocar(0.3);
    EXPECT_LT(ch.level(), 0.25);
}

TEST_F(MixerTest, ChangesApproachWithTheirTimeConstants) {
    Channel& ch = mixer.addChannel(deck1, 0);
    tocar(0.05);
    const double f0 = ch.fader.gain.value();
    const double m0 = mixer.masterGain.gain.value();
    ch.setFader(0);
    mixer.setMasterLevel(0);
    tocar(kQuantumFrames / kSampleRate);
    // 127 samples into each approach: the fader at 5 ms, the master at 10 ms.
    EXPECT_NEAR(ch.fader.gain.value(), f0 * std::exp(-127 / (0.005 * kSampleRate)), 1e-4);
    EXPECT_NEAR(mixer.masterGain.gain.value(), m0 * std::exp(-127 / (0.01 * kSampleRate)), 1e-4);
}

TEST_F(MixerTest, LimiterHoldsALoudProgramUnderFullScale) {
    deck1.seno(200, 1.0, 200, 1.0);
    Channel& ch = canalUnitario(deck1, 0);
    ch.setTrim(1);  // +6 dB: the program peaks at 2
    mixer.setMasterLevel(1);
    tocar(0.3);
    Captura programa, limitado;
    tocar(0.3, [&] {
        programa.add(mixer.programBlock());
        limitado.add(mixer.limitedBlock());
    });
    EXPECT_NEAR(pico(programa.l, 0, programa.l.size()), 2.0, 0.02);
    // A compressor at ratio 20 with its make-up gain, not a brick wall: the
    // +6 dB program comes out within half a decibel of full scale.
    EXPECT_LT(pico(limitado.l, 0, limitado.l.size()), 1.06);
    EXPECT_GT(pico(limitado.l, 0, limitado.l.size()), 0.9);
}

TEST_F(MixerTest, AMonoSourceIsHeardOnBothSides) {
    struct Mono {
        struct {
            BlocoDeAudio block;
            const BlocoDeAudio& render(const Quantum& q) noexcept {
                block.clear(1);
                for (int i = 0; i < kQuantumFrames; ++i)
                    block.data[0][i] =
                        0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 *
                                                            static_cast<double>(q.frame + i) / kSampleRate));
                block.silent = false;
                return block;
            }
        } out;
    } mono;
    mixer.addChannel(mono, 0).xfAssign = "thru";
    mixer.setXfader(0.5);
    tocar(0.3);
    Captura c;
    tocar(0.25, [&] { c.add(master); });
    EXPECT_GT(amplitudeHann(c.l, 1000), 0.1);
    EXPECT_NEAR(amplitudeHann(c.r, 1000), amplitudeHann(c.l, 1000), 1e-6);
}

TEST_F(MixerTest, ADeckPlaysThroughItsChannel) {
    zunda::platform::ManualClock relogio;
    zunda::platform::ManualDispatcher despacho;
    const zunda::platform::DecodificadorFFmpeg decodificador(44100);
    Deck deck(ctx, "A", relogio, despacho, decodificador);
    auto faixa = std::make_shared<AudioDaFaixa>();
    for (int c = 0; c < 2; ++c) {
        faixa->channels.emplace_back(static_cast<std::size_t>(kSampleRate * 2));
        for (std::size_t i = 0; i < faixa->channels.back().size(); ++i)
            faixa->channels.back()[i] =
                0.25f *
                static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / kSampleRate));
    }
    deck.carregarAudio(faixa);
    Channel& ch = mixer.addChannel(deck, 0);
    ch.setTrim(std::sqrt(0.5));
    tocar(0.1);
    EXPECT_EQ(ch.level(), 0.0);                               // loaded, not playing
    deck.send(ComandoDoDeck::of(ComandoDoDeck::Type::Play));  // no track record: play the audio as it is
    tocar(0.3);
    EXPECT_NEAR(ch.level(), 0.25, 2.0 / 128);
}

TEST(MixerTempoReal, PlayingAndTurningEveryControlNeitherAllocatesNorLocks) {
    AudioContext ctx;
    Mixer mixer(ctx);
    DeckDeTeste a, b, c;
    a.seno(330, 0.5, 440, 0.5);
    b.seno(550, 0.5, 660, 0.5);
    c.seno(770, 0.5, 880, 0.5);
    mixer.addChannel(a, 0);
    mixer.addChannel(b, 1);
    mixer.fx.setOn(true);
    OfflineRenderer render(ctx);
    const char* const tipos[] = {"echo", "delay", "reverb", "flanger", "nenhum"};
    const char* const modos[] = {"master", "cue", "split"};
    const char* const bandas[] = {"low", "mid", "high"};
    const char* const fontes[] = {"master", "ch1", "ch2"};
    OfflineRenderer::Result ultimo;
    zerarContagem();
    for (int k = 0; k < 60; ++k) {
        Channel& ch = *mixer.channels[static_cast<std::size_t>(k) % mixer.channels.size()];
        ch.setFader((k % 7) / 6.0);
        ch.setTrim(0.5 + (k % 3) / 10.0);
        ch.setEQ(bandas[k % 3], (k % 9) / 8.0);
        ch.setColor((k % 11) / 10.0);
        ch.setCue(k % 2 == 0);
        mixer.setXfader((k % 5) / 4.0);
        mixer.setXCurve(k % 4 ? "mix" : "sharp");
        mixer.setFxChannel(fontes[k % 3]);
        mixer.setMonitor(modos[k % 3]);
        mixer.setCueMix((k % 4) / 3.0);
        mixer.setMasterLevel(0.6 + (k % 3) / 10.0);
        if (k % 6 == 0) mixer.fx.setType(tipos[(k / 6) % 5]);
        mixer.fx.setBpm(100 + k);
        mixer.fx.setBeats(k % 2 ? 0.5 : 2);
        mixer.fx.setDepth((k % 5) / 4.0);
        if (k == 30) mixer.addChannel(c, 2);  // a channel joins while playing
        ultimo = render.render(mixer, 1000);
        EXPECT_LE(ch.level(), 1.0);
    }
    EXPECT_EQ(ctx.droppedCommands(), 0u);
    EXPECT_GT(pico(ultimo.master.channels[0], 0, SIZE_MAX) + pico(ultimo.master.channels[1], 0, SIZE_MAX), 0.01);
    if (!guardaAtiva()) GTEST_SKIP() << "sanitizer build: the guard is off";
    const auto contado = contagem();
    EXPECT_EQ(contado.alocacoes, 0u);
    EXPECT_EQ(contado.liberacoes, 0u);
    EXPECT_EQ(contado.travas, 0u);
}
