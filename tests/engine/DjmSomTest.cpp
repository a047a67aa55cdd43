// The DJM panel's sound: control laws, the path's gates and outputs, and the
// meters, by offline rendering of sines through the four channels.

#include <gtest/gtest.h>

#include <cmath>

#include "MixerTestKit.h"
#include "engine/MotorDeAudio.h"
#include "engine/djm/LeisDjm.h"
#include "engine/djm/SomDjm.h"

namespace zunda::engine::djm {
namespace {

using teste::amplitudeHann;
using teste::Captura;
using teste::db;
using teste::DeckDeTeste;
using teste::pico;
using teste::porQuantum;
using teste::quantaDe;

// The engine limiter's make-up gain below its threshold (threshold −1.5, ratio 20, knee 0).
constexpr double kMakeup = 1.104;

TEST(LeisDjmTest, TrimEqFaderAndCrossfaderLaws) {
    EXPECT_NEAR(ganhoTrim(0.5), 1.0, 1e-12);
    EXPECT_NEAR(db(ganhoTrim(1)), 9.0, 1e-9);
    EXPECT_NEAR(db(ganhoTrim(0.25)), -12.04, 0.01);
    EXPECT_NEAR(db(ganhoTrim(0)), -120, 1e-9);

    EXPECT_DOUBLE_EQ(eqDb(0.02), -70);
    EXPECT_DOUBLE_EQ(eqDb(0.25), -13);
    EXPECT_DOUBLE_EQ(eqDb(0.5), 0);
    EXPECT_DOUBLE_EQ(eqDb(1), 6);

    EXPECT_NEAR(ganhoFader(0.5, 0), 0.165, 0.001);
    EXPECT_NEAR(ganhoFader(0.5, 1), 0.330, 0.001);
    EXPECT_NEAR(ganhoFader(0.5, 2), 0.969, 0.001);

    struct Caso {
        double x;
        int curva;
        double a, b;
    };
    for (const Caso& c : {Caso{0.5, 0, 0.5, 0.5}, Caso{0.5, 1, 0.7071, 0.7071}, Caso{0.5, 2, 1, 1},
                          Caso{0.985, 2, 0.5, 1}, Caso{0.015, 2, 1, 0.5}, Caso{0, 1, 1, 0}}) {
        const LadosCross l = ladosCross(c.x, c.curva);
        EXPECT_NEAR(l.a, c.a, 1e-4) << c.x << " curve " << c.curva;
        EXPECT_NEAR(l.b, c.b, 1e-4) << c.x << " curve " << c.curva;
    }
    EXPECT_DOUBLE_EQ(ganhoPorAssign({0.2, 0.8}, "THRU"), 1);
    EXPECT_DOUBLE_EQ(ganhoPorAssign({0.2, 0.8}, "A"), 0.2);
    EXPECT_EQ(xfAssignDe("B"), "b");
}

class DjmSomTest : public ::testing::Test {
protected:
    AudioContext ctx;
    std::array<DeckDeTeste, 4> decks;
    DeckDeTeste microfone;
    SomDjm som{ctx,
               {FonteDoCanal::of(decks[0]), FonteDoCanal::of(decks[1]), FonteDoCanal{}, FonteDoCanal{}},
               {"CD", "CD", "CD", "CD"},
               true,
               {FonteDoCanal::of(microfone), FonteDoCanal{}}};
    Captura master, fone, booth;
    double agora = 0;  // the meters' clock, advanced with the audio

    // Renders `seg` seconds, measuring every 20 ms as the panel does per frame.
    void tocar(double seg) {
        master.clear();
        fone.clear();
        booth.clear();
        int desde = 0;
        porQuantum(ctx, quantaDe(seg), [&](const Quantum& q) {
            BlocoDeAudio m, f;
            m.clear(2);
            f.clear(2);
            som.render(q, m, f);
            master.add(m);
            fone.add(f);
            booth.add(som.boothBlock());
            agora = q.time + kQuantumFrames / q.sampleRate;
            if (++desde * kQuantumFrames >= 0.02 * kSampleRate) {
                desde = 0;
                som.medir(agora);
            }
        });
    }
    // The peak of the second half, once every law has settled.
    static double picoAssentado(const std::vector<float>& x) { return pico(x, x.size() / 2); }
};

TEST_F(DjmSomTest, ChannelReachesMasterThroughMasterLevelStagingAndLimiterAt0dBOnTheMeter) {
    const double amp = std::pow(10.0, -5.0 / 20);  // −5 dBFS: 0 on the meter
    decks[0].seno(1000, amp, 1000, amp);
    tocar(0.3);
    EXPECT_NEAR(som.nivel(1, agora), 0.0, 0.3);
    EXPECT_EQ(som.segmentos(1, agora), 9);  // −24 … 0 lit
    EXPECT_NEAR(som.nivel(2, agora), -120, 1e-9);
    EXPECT_DOUBLE_EQ(som.nivel(5, agora), -120);
    // MASTER 0.8 → 0.64; the master meter reads after MASTER LEVEL and the
    // master's gain staging.
    EXPECT_NEAR(som.nivelMaster(agora), db(0.64 * kEstagioMaster), 0.3);
    // Into the output: the limiter's own make-up gain (the compressor's,
    // under its threshold a constant) follows.
    const double saida = amp * 0.64 * kEstagioMaster * kMakeup;
    EXPECT_NEAR(picoAssentado(master.l), saida, 0.01);
    EXPECT_NEAR(picoAssentado(master.r), saida, 0.01);
    // Headphones (MIXING at the centre, STEREO): half the limited master, × 1.6 × 0.5².
    EXPECT_NEAR(picoAssentado(fone.l), 0.5 * saida * 0.4, 0.01);
    EXPECT_LT(picoAssentado(booth.l), 1e-6);  // BOOTH starts at 0
    som.setBooth(1);
    tocar(0.1);
    EXPECT_NEAR(picoAssentado(booth.l), saida, 0.01);
}

TEST_F(DjmSomTest, InputSelectCablesAndPowerGateTheSound) {
    decks[0].seno(440, 0.5, 440, 0.5);
    tocar(0.1);
    ASSERT_GT(picoAssentado(master.l), 0.05);
    struct Caso {
        const char* seletor;
        const char* jack;  // unplugged for the case, or ""
        bool soa;
    };
    for (const Caso& c : {Caso{"USB", "", false}, Caso{"DIGITAL", "", false}, Caso{"LINE", "", false},
                          Caso{"CD", "ch1-cd", false}, Caso{"CD", "", true}}) {
        som.setInputSelect(1, c.seletor);
        if (*c.jack) som.setCabo(c.jack, false);
        tocar(0.2);
        EXPECT_EQ(som.soa(1), c.soa) << c.seletor << " " << c.jack;
        EXPECT_EQ(picoAssentado(master.l) > 0.05, c.soa) << c.seletor << " " << c.jack;
        if (*c.jack) som.setCabo(c.jack, true);
    }
    som.setBooth(1);
    tocar(0.1);
    ASSERT_GT(picoAssentado(booth.l), 0.05);
    som.setCabo("power", false);
    tocar(0.3);
    EXPECT_FALSE(som.ligado());
    EXPECT_LT(picoAssentado(master.l), 1e-4);
    EXPECT_LT(picoAssentado(booth.l), 1e-4);
    EXPECT_LT(picoAssentado(fone.l), 1e-4);
    EXPECT_EQ(som.segmentos(1, agora), 0);
}

TEST_F(DjmSomTest, CrossfaderActsOnAssignedChannelsAndThruIgnoresIt) {
    decks[0].seno(500, 0.5, 500, 0.5);
    som.setCurvaCross(0);
    som.setCrossfader(1);  // all the way to B: side A silent
    tocar(0.2);
    EXPECT_GT(picoAssentado(master.l), 0.1);  // THRU
    som.setAssign(1, "A");
    tocar(0.2);
    EXPECT_LT(picoAssentado(master.l), 1e-4);
    EXPECT_LT(som.grave(1, agora), -100);                // the bass meter reads after the crossfader
    EXPECT_NEAR(som.nivel(1, agora), db(0.5) + 5, 0.3);  // the channel meter before it
    som.setAssign(1, "B");
    tocar(0.2);
    EXPECT_NEAR(picoAssentado(master.l), 0.5 * 0.64 * kEstagioMaster * kMakeup, 0.01);
}

TEST_F(DjmSomTest, ClipLightsAllSegmentsCountsOncePer300msAndTheMeterFalls26dBPerSecond) {
    som.setMaster(0.45);                          // the master stays under its own CLIP: +5 − 13.9 + 7.25 dB
    const double amp = std::pow(10.0, 5.0 / 20);  // +5 dBFS: +10 on the meter
    decks[0].seno(1000, amp, 1000, amp);
    tocar(0.25);  // several measurements of clips, each within 300 ms of the last
    EXPECT_GE(som.nivel(1, agora), 9.9);
    EXPECT_TRUE(som.clipou(1, agora));
    EXPECT_EQ(som.contagemClips().canais[0], 1);
    EXPECT_EQ(som.segmentos(1, agora), 15);
    decks[0].seno(0, 0, 0, 0);
    tocar(0.5);
    // CLIP held 1 s after the last clip; the level falls at 26 dB/s (first 50 ms: the window still holds the loud
    // part).
    EXPECT_EQ(som.segmentos(1, agora), 15);
    const double antes = som.nivel(1, agora);
    EXPECT_NEAR(antes, 10 - 26 * 0.5, 1.5);
    tocar(0.6);
    EXPECT_NEAR(som.nivel(1, agora), antes - 26 * 0.6, 1.0);
    EXPECT_LT(som.segmentos(1, agora), 15);
    EXPECT_FALSE(som.clipou(1, agora, 1000));
    EXPECT_TRUE(som.clipou(1, agora, 1500));
    // A later clip counts again; the master (MASTER 0.45) never reached +10.
    decks[0].seno(1000, amp, 1000, amp);
    tocar(0.1);
    EXPECT_EQ(som.contagemClips().canais[0], 2);
    EXPECT_EQ(som.contagemClips().master, 0);
    EXPECT_FALSE(som.clipouMaster(agora));
    som.zerarClips();
    EXPECT_EQ(som.contagemClips().canais[0], 0);
}

TEST_F(DjmSomTest, MasterClipAndTheLimiterOnlyAbove3dB) {
    som.setMaster(1);
    // +3 on the master meter: -2 dBFS after the staging, below the limiter's -1.5.
    const double amp = std::pow(10.0, (3.0 - 5 - 7.25) / 20);
    decks[0].seno(1000, amp, 1000, amp);
    tocar(0.3);
    EXPECT_NEAR(som.nivelMaster(agora), 3, 0.3);
    EXPECT_NEAR(picoAssentado(master.l), amp * kEstagioMaster * kMakeup, 0.01);  // still linear
    // +11 on the meter: a master clip, and the limiter holds the output under full scale.
    const double alto = std::pow(10.0, (11.0 - 5 - 7.25) / 20);
    decks[0].seno(1000, alto, 1000, alto);
    tocar(0.3);
    EXPECT_TRUE(som.clipouMaster(agora));
    EXPECT_EQ(som.contagemClips().master, 1);
    EXPECT_LT(picoAssentado(master.l), 1.0);
    EXPECT_LT(picoAssentado(master.l), alto * kEstagioMaster * kMakeup * 0.5);
}

TEST_F(DjmSomTest, BassOfTwoChannelsAtOnceIsASum) {
    decks[0].seno(60, 0.3, 60, 0.3);  // −13.5 dBFS RMS
    tocar(0.3);
    // The two 150 Hz low-passes (Q 0.707 in dB: a slight resonance) lift 60 Hz by about 1.5 dB.
    EXPECT_NEAR(som.grave(1, agora), db(0.3 / std::sqrt(2.0)) + 1.5, 1.0);
    EXPECT_EQ(som.canaisComGrave(agora), std::vector<int>{1});
    EXPECT_FALSE(som.somouGrave(agora));
    decks[1].seno(60, 0.3, 60, 0.3);
    tocar(0.3);
    EXPECT_EQ(som.canaisComGrave(agora), (std::vector<int>{1, 2}));
    EXPECT_TRUE(som.somouGrave(agora));
    EXPECT_GT(som.graveMaster(agora), -30);
    // High tones are not bass.
    decks[0].seno(3000, 0.5, 3000, 0.5);
    decks[1].seno(3000, 0.5, 3000, 0.5);
    tocar(0.3);
    EXPECT_FALSE(som.somouGrave(agora));
}

TEST_F(DjmSomTest, TalkOverDucksTheChannelsButNotTheMicrophone) {
    EXPECT_TRUE(som.cabo("mic1"));
    EXPECT_FALSE(som.cabo("mic2"));       // no second microphone given
    decks[0].seno(1000, 0.3, 1000, 0.3);  // channel and microphone together stay under the limiter
    microfone.seno(300, 0.1, 300, 0.1);
    som.setMic(1, std::sqrt(1.0 / 3));  // input gain 3 × v² = 1
    tocar(0.3);
    const double canal = amplitudeHann(master.l, 1000, master.l.size() / 2);
    EXPECT_LT(amplitudeHann(master.l, 300, master.l.size() / 2), 1e-4);  // OFF
    som.setMicOn("TALK OVER");
    tocar(0.1);  // the microphone is heard and measured, then the ducking begins
    tocar(0.3);
    EXPECT_NEAR(som.nivelMic(agora), db(0.1), 0.2);
    EXPECT_NEAR(db(amplitudeHann(master.l, 1000, master.l.size() / 2) / canal), db(0.125), 0.5);
    const double mic = amplitudeHann(master.l, 300, master.l.size() / 2);
    EXPECT_NEAR(mic, 0.1 * 0.64 * kEstagioMaster * kMakeup, 0.005);
    // Silence on the microphone: the channels come back (250 ms time constant).
    microfone.seno(0, 0, 0, 0);
    tocar(1.5);
    EXPECT_NEAR(amplitudeHann(master.l, 1000, master.l.size() / 2), canal, canal * 0.02);
    // "ON" never ducks.
    som.setMicOn("ON");
    microfone.seno(300, 0.1, 300, 0.1);
    tocar(0.5);
    EXPECT_NEAR(amplitudeHann(master.l, 1000, master.l.size() / 2), canal, canal * 0.02);
}

TEST_F(DjmSomTest, HeadphonesMixCueAndMasterAndMonoSplitIgnoresMixing) {
    decks[0].seno(500, 0.5, 500, 0.5);  // on the master
    decks[1].seno(2000, 0.5, 2000, 0.5);
    som.setFader(2, 0);  // channel 2 only in the cue
    som.setCue(2, true);
    som.setPhones(1);
    const auto ouvir = [&](double mixing, bool split) {
        som.setMonitor(mixing, split);
        tocar(0.2);
        const std::size_t meio = fone.l.size() / 2;
        return std::array<double, 4>{amplitudeHann(fone.l, 500, meio), amplitudeHann(fone.l, 2000, meio),
                                     amplitudeHann(fone.r, 500, meio), amplitudeHann(fone.r, 2000, meio)};
    };
    const double masterNoFone = 0.5 * 0.64 * kEstagioMaster * kMakeup * 1.6;
    auto a = ouvir(1, false);  // only master
    EXPECT_NEAR(a[0], masterNoFone, 0.01);
    EXPECT_LT(a[1], 1e-3);
    a = ouvir(0, false);  // only cue (cue level 0.8)
    EXPECT_LT(a[0], 1e-3);
    EXPECT_NEAR(a[1], 0.5 * 0.8 * 1.6, 0.02);
    for (double mixing : {0.0, 1.0}) {  // split: cue left, master right, whatever MIXING says
        a = ouvir(mixing, true);
        EXPECT_NEAR(a[1], 0.5 * 0.8 * 1.6, 0.02) << mixing;
        EXPECT_LT(a[0], 1e-3) << mixing;
        EXPECT_NEAR(a[2], masterNoFone, 0.01) << mixing;
        EXPECT_LT(a[3], 1e-3) << mixing;
    }
    // MASTER CUE puts the limited master into the cue bus.
    som.setMasterCue(true);
    a = ouvir(0, false);
    EXPECT_NEAR(a[0], 0.5 * 0.64 * kEstagioMaster * kMakeup * 0.8 * 1.6, 0.01);
}

TEST_F(DjmSomTest, SplitCueOnATwoChannelCardPutsTheMasterLeftAndTheHeadphonesRight) {
    decks[0].seno(500, 0.5, 500, 0.5);  // on the master
    decks[1].seno(2000, 0.5, 2000, 0.5);
    som.setFader(2, 0);  // channel 2 only in the cue
    som.setCue(2, true);
    som.setPhones(1);
    som.setMonitor(0, false);  // MIXING all cue
    MotorDeAudio engine(ctx);
    engine.usarFonte(&som);
    engine.definirRoteamento(MotorDeAudio::kDividido);
    // What a two-channel card receives: left and right, every second frame.
    const auto ouvir = [&] {
        std::vector<float> v(2 * 13230);
        engine.renderizarAudio(v.data(), 13230, 2);
        std::vector<float> l, r;
        for (std::size_t i = 0; i < v.size(); i += 2) {
            l.push_back(v[i]);
            r.push_back(v[i + 1]);
        }
        const std::size_t meio = l.size() / 2;
        return std::array<double, 4>{amplitudeHann(l, 500, meio), amplitudeHann(l, 2000, meio),
                                     amplitudeHann(r, 500, meio), amplitudeHann(r, 2000, meio)};
    };
    auto a = ouvir();
    EXPECT_NEAR(a[0], 0.5 * 0.64 * kEstagioMaster * kMakeup, 0.01) << "the master, in mono, on the left";
    EXPECT_LT(a[1], 1e-3) << "no cue on the master side";
    EXPECT_NEAR(a[3], 0.5 * 0.8 * 1.6, 0.02) << "the cued channel on the right";
    EXPECT_LT(a[2], 1e-3) << "MIXING all cue: no master on the right";
    // MIXING towards the master brings the master into the right ear too.
    som.setMonitor(1, false);
    a = ouvir();
    EXPECT_NEAR(a[2], 0.5 * 0.64 * kEstagioMaster * kMakeup * 1.6, 0.01);
    EXPECT_LT(a[3], 1e-3);
    // CUE off and the headphone level at zero: the right side goes quiet.
    som.setMonitor(0, false);
    som.setCue(2, false);
    a = ouvir();
    EXPECT_LT(a[3], 1e-3);
    som.setCue(2, true);
    som.setPhones(0);
    a = ouvir();
    EXPECT_LT(a[3], 1e-3);
    EXPECT_NEAR(a[0], 0.5 * 0.64 * kEstagioMaster * kMakeup, 0.01) << "the master does not follow the phones";
}

TEST_F(DjmSomTest, RearCablesOnlyThoseOfTheSoundChangeIt) {
    decks[0].seno(440, 0.5, 440, 0.5);
    som.setBooth(1);
    tocar(0.2);
    const double master0 = picoAssentado(master.l), fone0 = picoAssentado(fone.l), booth0 = picoAssentado(booth.l);
    ASSERT_GT(master0, 0.05);
    ASSERT_GT(fone0, 0.01);
    struct Caso {
        std::vector<std::pair<const char*, bool>> cabos;  // set for the case, then put back
        double master, fone, booth;                       // fractions of the start
        bool soa;
    };
    const Caso casos[] = {
        {{{"ch1-line", true}}, 1, 1, 1, true},  // another input's cable: INPUT SELECT stays on CD
        {{{"ch1-cd", false}}, 0, 0, 0, false},
        {{{"master1", false}}, 0, 1, 1, true},  // the meters and the headphones keep the master
        {{{"master1", false}, {"master2", true}}, 1, 1, 1, true},
        {{{"rec", true}, {"digout", true}, {"send", true}, {"return", true}, {"gnd", true}}, 1, 1, 1, true},
        {{{"power", false}}, 0, 0, 0, false},
        {{{"ac", false}}, 0, 0, 0, false},
    };
    for (const Caso& c : casos) {
        std::string nome;
        for (const auto& [jack, sim] : c.cabos) {
            som.setCabo(jack, sim);
            nome += std::string(jack) + (sim ? "+ " : "- ");
        }
        tocar(0.3);
        EXPECT_NEAR(picoAssentado(master.l), c.master * master0, 1e-4) << nome;
        EXPECT_NEAR(picoAssentado(fone.l), c.fone * fone0, 1e-4) << nome;
        EXPECT_NEAR(picoAssentado(booth.l), c.booth * booth0, 1e-4) << nome;
        EXPECT_EQ(som.soa(1), c.soa) << nome;
        if (c.master == 0 && c.fone > 0) {
            EXPECT_GT(som.nivelMaster(agora), -20) << nome;  // the meters move on
        }
        EXPECT_EQ(som.segmentos(0, agora) > 0, som.ligado()) << nome;
        for (const auto& [jack, sim] : c.cabos)
            som.setCabo(jack, !sim);
        // Everything back as it was.
        tocar(0.3);
        EXPECT_NEAR(picoAssentado(master.l), master0, 1e-4) << "after " << nome;
        EXPECT_NEAR(picoAssentado(booth.l), booth0, 1e-4) << "after " << nome;
    }
}

}  // namespace
}  // namespace zunda::engine::djm
