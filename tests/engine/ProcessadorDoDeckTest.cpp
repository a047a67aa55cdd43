// The transport processor rendered offline: levels, positions and timings
// measured on its output and its reports.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "DeckRender.h"

using namespace zunda::testing;
using zunda::engine::OpcoesDoProcessador;
using Type = ComandoDoDeck::Type;

namespace {

constexpr double SR = 44100;

std::vector<float> seno(double freq, std::int64_t n, double amp = 0.5) {
    return amostras(n, [&](std::int64_t i) { return amp * std::sin(2 * std::numbers::pi * freq * double(i) / SR); });
}

// Options for a processor that is already playing at speed r when it is built, with no Play
// command needed.
OpcoesDoProcessador tocando(PonteiroDoAudio t, double r = 1) {
    OpcoesDoProcessador o;
    o.chans = std::move(t);
    o.play = true;
    o.rate = r;
    return o;
}

}  // namespace

TEST(ProcessadorDoDeck, MonoTrackFeedsBothOutputsAndStereoKeepsItsSides) {
    const auto mono = seno(441, 20000);
    ProcessadorDoDeck p(SR, tocando(faixa(mono)));
    Toca toca(p);
    auto out = toca.frames(4096);
    // Exact equality: both sides must carry the very same samples, not two separate readings of
    // the track.
    EXPECT_EQ(out.l, out.r);
    // At normal speed the playhead sits on whole frames: the samples come out as
    // they are (after the 192-frame fade-in from standstill).
    for (std::size_t i = 192; i < 4096; ++i)
        ASSERT_FLOAT_EQ(out.l[i], mono[i]) << i;

    // Two different constants show a swap or a mix of the sides at once. Frame 500 lies past the
    // 192-frame fade-in.
    ProcessadorDoDeck st(
        SR, tocando(faixa(amostras(8000, [](auto) { return 0.3; }), amostras(8000, [](auto) { return -0.2; }))));
    Toca toca2(st);
    auto s = toca2.frames(1024);
    EXPECT_NEAR(s.l[500], 0.3, 1e-6);
    EXPECT_NEAR(s.r[500], -0.2, 1e-6);
}

TEST(ProcessadorDoDeck, WithoutATrackItIsSilentReportsAndIgnoresPlayAndJump) {
    ProcessadorDoDeck p(SR);
    Toca toca(p);
    toca.send(cmd(Type::Play));
    toca.send(jump(5000, PedidoDePlay::Play));
    auto out = toca.quanta(16);
    EXPECT_EQ(rms(out.l), 0);
    ASSERT_EQ(out.reports.size(), 2u) << "a report every 8th quantum";
    for (const auto& r : out.reports) {
        EXPECT_EQ(r.pos, 0);
        EXPECT_FALSE(r.playing);
        EXPECT_EQ(r.slipPos, -1);
        // Both commands were sent and numbered, so the echo is 2 although neither had any effect
        // without a track.
        EXPECT_EQ(r.seq, 2);
    }
    // t is the end of the 8th and 16th block on the audio clock.
    EXPECT_DOUBLE_EQ(out.reports[0].t, 8 * 128 / SR);
    EXPECT_DOUBLE_EQ(out.reports[1].t, 16 * 128 / SR);
}

TEST(ProcessadorDoDeck, JumpsClampToTheTrackAndEchoTheLastCommandNumber) {
    OpcoesDoProcessador o;
    o.chans = faixa(std::vector<float>(10000, 0.1f));
    ProcessadorDoDeck p(SR, o);
    Toca toca(p);
    toca.send(jump(1e9));
    auto a = toca.quanta(8);
    // 1e9 is clamped to the last frame, 10000 − 1. The deck is not playing, so the position stays
    // there until the report.
    EXPECT_EQ(a.reports.back().pos, 9999);
    EXPECT_EQ(a.reports.back().seq, 1);
    toca.send(jump(-50));
    auto b = toca.quanta(8);
    EXPECT_EQ(b.reports.back().pos, 0);
    EXPECT_EQ(b.reports.back().seq, 2);
    // A load is not numbered: the echo keeps the last number.
    ComandoDoDeck load = cmd(Type::Load);
    load.track = faixa(std::vector<float>(10, 0));
    // Posted directly and not through toca.send, so it carries no new number.
    p.post(load);
    EXPECT_EQ(toca.quanta(8).reports.back().seq, 2);
}

TEST(ProcessadorDoDeck, TheEndOfTheTrackStopsWithExactlyOneEnded) {
    ProcessadorDoDeck p(SR, tocando(faixa(std::vector<float>(20000, 0.5f))));
    Toca toca(p);
    toca.send(jump(18000));
    // 2000 frames remain after the jump, which is 15.6 quanta, so the end comes in the 16th of 64.
    // The later reports must not repeat the ended flag.
    auto out = toca.quanta(64);
    int ended = 0;
    for (const auto& r : out.reports)
        ended += r.ended;
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(out.reports.back().pos, 19999);
    EXPECT_FALSE(out.reports.back().playing);
    EXPECT_EQ(out.reports.back().rate, 0);
    EXPECT_EQ(p.state().cur, 0);
    // Play or any jump clears the flag; playing again from the end ends again.
    toca.send(cmd(Type::Play));
    out = toca.quanta(16);
    ended = 0;
    for (const auto& r : out.reports)
        ended += r.ended;
    EXPECT_EQ(ended, 1);
}

TEST(ProcessadorDoDeck, LoopsLongerThan32FramesWrapAndShorterOnesOnlyHoldTheEnd) {
    const std::int64_t n = 50000;
    // Each sample holds its own position divided by n, so output × n tells where the playhead was
    // reading.
    const auto ramp = amostras(n, [&](std::int64_t i) { return double(i) / n; });
    struct Caso {
        double start, end;
        bool wraps;
    };
    // Loop lengths of 1000, 33 and 32 frames: the last two sit on either side of the limit.
    for (const Caso c : {Caso{1000, 2000, true}, Caso{1000, 1033, true}, Caso{1000, 1032, false}}) {
        ProcessadorDoDeck p(SR, tocando(faixa(ramp)));
        Toca toca(p);
        toca.send(loop(true, c.start, c.end));
        auto out = toca.quanta(40);  // 5120 frames
        // The first 300 frames are skipped because the fades there scale the ramp, and position
        // could not be read from it.
        const double maxPos = *std::max_element(out.l.begin() + 300, out.l.end()) * n;
        if (c.wraps) {
            EXPECT_LT(maxPos, c.end + 1) << c.end;
            EXPECT_GE(*std::min_element(out.l.begin() + 300, out.l.end()) * n, c.start - 1);
            for (const auto& r : out.reports)
                EXPECT_TRUE(r.pos >= c.start && r.pos < c.end) << r.pos;
        } else {
            // Without wrapping, the playhead runs some 5120 frames on from the loop start, well
            // beyond this bound.
            EXPECT_GT(maxPos, c.start + 4000) << "a 32-frame loop does not wrap";
        }
    }

    // A short loop still suspends the end-of-track stop while it is active.
    ProcessadorDoDeck p(SR, tocando(faixa(ramp)));
    Toca toca(p);
    // A 30-frame loop, too short to wrap, set close to the end. The playhead runs through it and
    // reaches the end of the track while the loop is still on; switching the loop off lets the
    // suspended stop happen.
    toca.send(loop(true, n - 40, n - 10));
    auto out = toca.quanta(16);
    EXPECT_TRUE(out.reports.back().playing);
    EXPECT_FALSE(out.reports.back().ended);
    EXPECT_GT(out.reports.back().pos, n - 1.0);
    toca.send(loop(false));
    out = toca.quanta(8);
    EXPECT_FALSE(out.reports.back().playing);
    EXPECT_TRUE(out.reports.back().ended);
    EXPECT_EQ(out.reports.back().pos, n - 1);
}

TEST(ProcessadorDoDeck, ALoopOutsideThePlayheadJumpsToItsStartKeepingPlayOrPause) {
    const std::int64_t n = 50000;
    const auto ramp = amostras(n, [&](std::int64_t i) { return double(i) / n; });
    for (bool playing : {true, false}) {
        OpcoesDoProcessador o = tocando(faixa(ramp));
        o.play = playing;
        ProcessadorDoDeck p(SR, o);
        Toca toca(p);
        toca.send(jump(30000));
        // Leaves the playhead at 30000 or beyond, outside the loop from 5000 to 9000 that comes
        // next.
        toca.quanta(8);
        toca.send(loop(true, 5000, 9000));
        auto out = toca.quanta(8);
        EXPECT_EQ(out.reports.back().playing, playing);
        // While playing, the 8 quanta rendered after the jump add 8 × 128 = 1024 frames; while
        // paused, the position stays on the loop start.
        EXPECT_NEAR(out.reports.back().pos, playing ? 5000 + 1024 : 5000, 1e-9);
    }
}

TEST(ProcessadorDoDeck, AJumpCrossfadesFromTheOldSignalOver192Frames) {
    // First half a rising ramp (cubic reading of a line is exact), second half a constant.
    const std::int64_t n = 40000;
    const auto x = amostras(n, [&](std::int64_t i) { return i < n / 2 ? double(i) / n : -0.5; });
    // The deck is already playing, so a jump that keeps the state and one that asks for Play must
    // fade in the same way.
    for (PedidoDePlay play : {PedidoDePlay::Manter, PedidoDePlay::Play}) {
        ProcessadorDoDeck p(SR, tocando(faixa(x)));
        Toca toca(p);
        toca.quanta(10);
        const double old = p.state().pos;  // 1280
        toca.send(jump(30000, play));
        auto out = toca.quanta(3);
        for (int f = 0; f < 192; ++f) {
            const double g = f / 192.0;
            // The old signal keeps moving under the fade. At f = 96 the gains are equal: −0.5 ×
            // 0.5 + (1376/40000) × 0.5 ≈ −0.233.
            const double expected = -0.5 * g + ((old + f) / n) * (1 - g);
            ASSERT_NEAR(out.l[f], expected, 1e-6) << f;
            ASSERT_EQ(out.l[f], out.r[f]);
        }
        EXPECT_NEAR(out.l[0], old / n, 1e-7) << "the first frame is the old signal alone";
        for (int f = 192; f < 384; ++f)
            ASSERT_NEAR(out.l[f], -0.5, 1e-7) << f;
    }
}

TEST(ProcessadorDoDeck, KeylockRunsOnlyWhereTimeStretchingBelongs) {
    const auto x = seno(441, 6 * 44100);
    // Keylock engages for a clear pitch change under the motor. It stays out next to normal speed
    // (1.0005), at extreme speeds (1.7 and 0.4) and while a hand is on the platter.
    struct Caso {
        double rate;
        bool touch;
        bool engaged;
    };
    for (const auto q : {zunda::engine::KeylockQualidade::Alta, zunda::engine::KeylockQualidade::Rapido})
        for (const Caso c : {Caso{1.0005, false, false}, Caso{1.06, false, true}, Caso{0.94, false, true},
                             Caso{1.7, false, false}, Caso{0.4, false, false}, Caso{1.06, true, false}}) {
            SCOPED_TRACE(q == zunda::engine::KeylockQualidade::Alta ? "alta" : "rapido");
            auto render = [&](bool keylock) {
                OpcoesDoProcessador o = tocando(faixa(x), c.rate);
                o.keylock = keylock;
                o.keylockQualidade = q;
                ProcessadorDoDeck p(SR, o);
                Toca toca(p);
                if (c.touch) toca.send(jog(true, c.rate));  // the hand turns the platter at the same speed
                auto out = toca.quanta(200);
                EXPECT_EQ(p.state().keylockUsed, keylock && c.engaged) << c.rate;
                return out.l;
            };
            const auto with = render(true), without = render(false);
            if (!c.engaged) {
                // Compared sample for sample: a bypass must give exactly the plain resampling, not
                // merely something that sounds alike.
                EXPECT_EQ(with, without) << c.rate << " bypasses keylock";
                continue;
            }
            // Engaged: the pitch stays at 441 Hz while plain resampling moves it.
            EXPECT_NEAR(frequencia(with, 4096, with.size(), SR), 441, 441 * 0.005) << c.rate;
            EXPECT_NEAR(frequencia(without, 4096, without.size(), SR), 441 * c.rate, 441 * 0.005) << c.rate;
            // Phase-matched grains sum to the source level, neither hollow nor doubled.
            EXPECT_NEAR(rms(with, 4096), 0.5 / std::sqrt(2), 0.5 / std::sqrt(2) * 0.05) << c.rate;
        }
}

TEST(ProcessadorDoDeck, KeylockSearchPhaseMatchesThePeriodOfTheSoundingGrain) {
    // A 100-frame period: the best start lies a whole number of periods from the
    // reference's position.
    const auto x = seno(441, 44100);
    zunda::engine::KeylockDoDeck k;
    // For 5037 with the reference at 3000, the whole-period starts 5000 and 5100 both lie within
    // reach of the search. The other values add half frames and quarter frames.
    for (double nominal : {5000.0, 5037.0, 5050.5, 12345.25}) {
        const double other = 3000.0;
        const double best = k.searchStart(x.data(), std::int64_t(x.size()), nominal, other);
        // The search may move at most 259 frames either way from the nominal start.
        EXPECT_LE(std::fabs(best - nominal), 256 + 3);
        double phase = std::fmod(best - other, 100.0);
        // Folds the remainder into −50 to 50, so a start that falls just short of a whole period,
        // 99.5 for example, reads as −0.5 and not as a large error.
        if (phase > 50) phase -= 100;
        EXPECT_NEAR(phase, 0, 0.75) << nominal;
    }
    // Silence everywhere: every score ties at 0 and the lowest offset wins.
    const std::vector<float> quiet(44100, 0.0f);
    EXPECT_EQ(k.searchStart(quiet.data(), 44100, 10000, 3000), 10000 - 259);
}

TEST(ProcessadorDoDeck, StartTimeReachesSpeedAfterAbout66150FramesAndZeroTimesAreInstant) {
    OpcoesDoProcessador o;
    o.chans = faixa(std::vector<float>(44100 * 4, 0.1f));
    ProcessadorDoDeck p(SR, o);
    Toca toca(p);
    ComandoDoDeck cfg = cmd(Type::Cfg);
    cfg.startT = 1.5;
    toca.send(cfg);
    toca.send(cmd(Type::Play));
    std::int64_t reached = -1;
    // One quantum at a time, so the moment is known to within 128 frames, which is the tolerance
    // below: 1.5 s × 44100 = 66150. If full speed never comes, reached stays at −1 and the check
    // fails.
    for (int q = 0; q < 700 && reached < 0; ++q) {
        toca.quanta(1);
        if (p.state().cur == 1) reached = toca.rendered();
    }
    EXPECT_NEAR(double(reached), 66150, 128);

    // The same options without the Cfg command: start and stop times stay at zero, so one quantum
    // is enough to reach full speed or standstill.
    ProcessadorDoDeck q(SR, o);
    Toca t2(q);
    t2.send(cmd(Type::Play));
    t2.quanta(1);
    EXPECT_EQ(q.state().cur, 1);
    t2.send(cmd(Type::Pause));
    t2.quanta(1);
    EXPECT_EQ(q.state().cur, 0);
}

TEST(ProcessadorDoDeck, ReleasingAPlatterHeldAtMinusThreeBrakesThenStarts) {
    struct Caso {
        double startT;
        double zeroAt, speedAt;  // seconds after release
    };
    // After release the speed follows 1 − 4·exp(−t/brakeT), which rises from −3 and crosses zero
    // at t = ln 4 ≈ 1.386 s. From there the start time takes over: with 0 the platter is at full
    // speed at once, with 1 it needs one more second.
    for (const Caso c : {Caso{0, std::log(4.0), std::log(4.0)}, Caso{1, std::log(4.0), std::log(4.0) + 1}}) {
        OpcoesDoProcessador o = tocando(faixa(std::vector<float>(44100 * 20, 0.1f)));
        ProcessadorDoDeck p(SR, o);
        Toca toca(p);
        // Starting 15 s in leaves room for the backward travel, so the start of the track cannot
        // interfere with the speed.
        toca.send(jump(44100 * 15));
        ComandoDoDeck cfg = cmd(Type::Cfg);
        cfg.brakeT = 1;
        cfg.startT = c.startT;
        toca.send(cfg);
        toca.send(jog(true, -3));
        toca.quanta(4);
        ASSERT_EQ(p.state().cur, -3);
        toca.send(jog(false, 0));
        const std::int64_t t0 = toca.rendered();
        double zero = -1, speed = -1;
        // The limit of 2000 quanta is about 5.8 s, enough for the longer case; a time that was
        // never reached stays at −1 and fails.
        for (int q = 0; q < 2000 && speed < 0; ++q) {
            toca.quanta(1);
            const double t = double(toca.rendered() - t0) / SR;
            if (zero < 0 && p.state().cur >= 0) zero = t;
            if (p.state().cur == 1) speed = t;
        }
        EXPECT_NEAR(zero, c.zeroAt, 0.02) << c.startT;
        EXPECT_NEAR(speed, c.speedAt, 0.02) << c.startT;
    }
}

TEST(ProcessadorDoDeck, ScratchingBackPastTheStartHoldsAtZeroAndReleaseZeroesTheSpeed) {
    OpcoesDoProcessador o;
    o.chans = faixa(std::vector<float>(44100, 0.1f));
    ProcessadorDoDeck p(SR, o);
    Toca toca(p);
    ComandoDoDeck cfg = cmd(Type::Cfg);
    cfg.brakeT = 1;  // without the start-of-track rule the release would coast back for a second
    toca.send(cfg);
    toca.send(jump(300));
    toca.send(jog(true, -2));
    // At −2 each quantum moves back 256 frames, so the 300 are used up during the second quantum
    // and the rest is spent held at zero.
    auto out = toca.quanta(8);
    EXPECT_EQ(out.reports.back().pos, 0);
    EXPECT_EQ(p.state().cur, -2) << "held by the hand";
    toca.send(jog(false, 0));
    toca.quanta(1);
    // One quantum is enough: at the start of the track the backward speed is dropped and not
    // braked.
    EXPECT_EQ(p.state().cur, 0);
    EXPECT_EQ(p.state().pos, 0);
}

TEST(ProcessadorDoDeck, SlipReturnsToTheGhostThatRanAtThePitchFaderSpeed) {
    const std::int64_t n = 44100 * 10;
    auto slipOn = [] {
        ComandoDoDeck c = cmd(Type::Cfg);
        c.slip = true;
        return c;
    };
    {  // Scratch hold in VINYL mode, then release.
        ProcessadorDoDeck p(SR, tocando(faixa(std::vector<float>(n, 0.1f)), 1.02));
        Toca toca(p);
        toca.send(slipOn());
        toca.quanta(8);
        const double at = p.state().pos;
        toca.send(jog(true, 0));  // the hand stops the record
        auto held = toca.quanta(16);
        // The ghost goes on at the pitch fader's 1.02 while the record stands still: 1.02 × 128 ×
        // 16 = 2088.96 frames ahead.
        EXPECT_NEAR(held.reports.back().slipPos, at + 1.02 * 128 * 16, 1e-6);
        EXPECT_NEAR(held.reports.back().pos, at, 1e-9);
        toca.send(jog(false, 0));
        toca.quanta(1);
        // 17 quanta and not 16: the playhead returns to the ghost and then plays the quantum in
        // which the release is handled.
        EXPECT_NEAR(p.state().pos, at + 1.02 * 128 * 17, 1e-6);
        EXPECT_FALSE(p.state().slipping);
    }
    {  // CDJ jog mode: touching starts no excursion.
        ProcessadorDoDeck p(SR, tocando(faixa(std::vector<float>(n, 0.1f))));
        Toca toca(p);
        toca.send(slipOn());
        ComandoDoDeck cfg = cmd(Type::Cfg);
        cfg.vinyl = false;
        toca.send(cfg);
        toca.send(jog(true, 0));
        // −1 is what a report carries when no excursion is under way.
        EXPECT_EQ(toca.quanta(8).reports.back().slipPos, -1);
    }
    {  // A pitch bend (touch false) ends an excursion under way.
        ProcessadorDoDeck p(SR, tocando(faixa(std::vector<float>(n, 0.1f))));
        Toca toca(p);
        toca.send(slipOn());
        toca.send(jog(true, -1));
        toca.quanta(8);
        EXPECT_TRUE(p.state().slipping);
        toca.send(jog(false, 0.1));
        toca.quanta(1);
        EXPECT_FALSE(p.state().slipping);
        // 1024 + 140.8 = 1164.8. The backward movement of the scratch leaves no trace in the
        // position.
        EXPECT_NEAR(p.state().pos, 8 * 128 + 1.1 * 128, 1e-6) << "the ghost of the 8 blocks, then the bent speed";
    }
    {  // Leaving a loop in slip mode returns to the ghost.
        ProcessadorDoDeck p(SR, tocando(faixa(std::vector<float>(n, 0.1f))));
        Toca toca(p);
        toca.send(slipOn());
        toca.send(loop(true, 0, 4410));
        toca.quanta(80);  // 10,240 frames: the loop wrapped twice
        // 10240 − 2 × 4410 = 1420, inside the loop, while the ghost has gone straight on to 10240.
        EXPECT_LT(p.state().pos, 4410);
        toca.send(loop(false));
        toca.quanta(1);
        // The ghost's 80 quanta plus the one rendered after the loop is switched off.
        EXPECT_NEAR(p.state().pos, 81 * 128, 1e-6);
    }
}

TEST(ProcessadorDoDeck, AStillPlatterIsSilentAndMovingAgainFadesBackIn) {
    ProcessadorDoDeck p(SR, tocando(faixa(std::vector<float>(44100, 0.5f))));
    Toca toca(p);
    // 512 frames take the deck past its 192-frame fade-in, so the pause starts from the full
    // level.
    toca.quanta(4);
    toca.send(cmd(Type::Pause));
    auto out = toca.quanta(4);
    // The fade-out has already taken its first step on the first frame. After 192 steps the gain
    // is 0, which is frame 191, where the loop below begins to ask for exact silence.
    EXPECT_NEAR(out.l[0], 0.5 * (1 - 1 / 192.0), 1e-6);
    for (std::size_t i = 191; i < out.l.size(); ++i)
        ASSERT_EQ(out.l[i], 0) << i;
    toca.send(cmd(Type::Play));
    out = toca.quanta(4);
    EXPECT_LT(out.l[0], 0.01);
    EXPECT_NEAR(out.l[300], 0.5, 1e-6);
}

TEST(ProcessadorDoDeck, AReplacedTrackGoesBackUpTheReportQueueEvenWhenTheUiStalls) {
    // Weak pointers watch the tracks without keeping them alive. The track is moved into the
    // options and the options into the processor, so the test holds no owning reference that would
    // hide an early or a missing release.
    std::weak_ptr<const AudioDaFaixa> first;
    OpcoesDoProcessador o;
    {
        auto t = faixa(std::vector<float>(1000, 0.1f));
        first = t;
        o.chans = std::move(t);
    }
    ProcessadorDoDeck p(SR, std::move(o));
    float l[128], r[128];
    // The UI stops reading: the report queue fills up.
    for (int q = 0; q < 8 * 300; ++q)
        p.process(l, r, 128, 0);
    std::vector<std::weak_ptr<const AudioDaFaixa>> loaded;
    for (int i = 0; i < 12; ++i) {
        auto t = faixa(std::vector<float>(1000 + i, 0.1f));
        // The weak pointer is taken before the track is moved into the command.
        loaded.push_back(t);
        ComandoDoDeck c = cmd(ComandoDoDeck::Type::Load);
        c.track = std::move(t);
        ASSERT_TRUE(p.post(std::move(c)));
    }
    // The processor takes in the loads while the report queue is full. Replaced tracks have no way
    // back yet, so it must hold on to them, and none may be freed here.
    for (int q = 0; q < 8; ++q)
        p.process(l, r, 128, 0);
    EXPECT_FALSE(first.expired()) << "never freed on the audio thread";
    for (auto& w : loaded)
        EXPECT_FALSE(w.expired());

    // The UI reads again: every replaced track comes back, the last load wins.
    int released = 0;
    // Reading and rendering take turns: reading makes room in the queue, and the next quantum can
    // send up more of the tracks that were waiting.
    for (int round = 0; round < 10; ++round) {
        while (auto rep = p.takeReport())
            released += rep->type == RelatoDoDeck::Type::Released;
        p.process(l, r, 128, 0);
    }
    while (auto rep = p.takeReport())
        released += rep->type == RelatoDoDeck::Type::Released;
    // Twelve releases: the original track and the first eleven loads. The twelfth load is the one
    // in use and must stay alive.
    EXPECT_EQ(released, 12);
    EXPECT_TRUE(first.expired());
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(loaded[i].expired()) << i;
    EXPECT_FALSE(loaded[11].expired());
    EXPECT_EQ(p.state().pos, 0);
}

// A file still decoding arrives in parts: the playhead plays on across a Estender,
// waits in silence where the decoder has not arrived (never "ended"), and a
// jump past the decoded part lands where it was aimed once the frames come.
TEST(ProcessadorDoDeck, APartialTrackHoldsItsEndAndGrowsUnderThePlayhead) {
    const std::int64_t n = 40000;
    const auto ramp = amostras(n, [&](std::int64_t i) { return double(i) / n; });
    // The first 10000 of 40000 frames stand for the part decoded so far.
    const auto inicio = std::vector<float>(ramp.begin(), ramp.begin() + 10000);
    struct Caso {
        const char* nome;
        double salto;  // jump target before the Estender; < 0: play from 9000 into the end
    };
    for (const Caso c : {Caso{"reaches the end", -1}, Caso{"jumps past it", 30000}}) {
        SCOPED_TRACE(c.nome);
        ProcessadorDoDeck p(SR);
        Toca toca(p);
        ComandoDoDeck load = cmd(Type::Load);
        load.track = faixa(inicio);
        // Marks the track as still growing, so reaching its last frame means waiting and not
        // ending.
        load.parcial = true;
        p.post(load);
        toca.send(jump(c.salto < 0 ? 9000 : c.salto, PedidoDePlay::Play));
        // 32 quanta are 4096 frames. Starting from 9000, the playhead meets the decoded end after
        // about 1000 and waits for the rest of the time.
        auto antes = toca.quanta(32);
        for (const auto& r : antes.reports)
            EXPECT_FALSE(r.ended);
        // The playhead waits on the last decoded frame, 9999, or on the jump target itself: 30000
        // is not pulled back to the decoded part.
        const double esperado = c.salto < 0 ? 9999 : c.salto;
        EXPECT_EQ(antes.reports.back().pos, esperado);
        EXPECT_TRUE(antes.reports.back().playing);
        EXPECT_EQ(rms(std::vector<float>(antes.l.end() - 128, antes.l.end())), 0) << "silent while it waits";

        ComandoDoDeck estende = cmd(Type::Estender);
        // The command brings the whole ramp, including the frames already loaded, so positions
        // keep their meaning.
        estende.track = faixa(ramp);
        p.post(estende);
        auto depois = toca.quanta(8);
        // The ramp goes on from where the playhead waited, at normal speed.
        const double pos = depois.reports.back().pos;
        EXPECT_NEAR(pos, esperado + 8 * 128, 2);
        // The reported position is that of the next frame to play, so the last sample heard is one
        // before it. One frame of the ramp is 1/40000, which makes the tolerance worth 4 frames.
        EXPECT_NEAR(depois.l.back(), ramp[static_cast<std::size_t>(pos) - 1], 1e-4);
    }
}
