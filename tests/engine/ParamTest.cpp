// Automation timelines rendered quantum by quantum and read back per sample.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/AudioContext.h"
#include "engine/Param.h"

using namespace zunda::engine;

namespace {

// Renders `quanta` quanta of the parameter and returns every sample.
std::vector<float> renderizar(AudioContext& ctx, Param& p, int quanta) {
    std::vector<float> v;
    for (int q = 0; q < quanta; ++q) {
        ctx.beginQuantum();
        p.render();
        const float* x = p.values();
        v.insert(v.end(), x, x + kQuantumFrames);
        ctx.endQuantum();
    }
    return v;
}

}  // namespace

TEST(Param, SetValueAtTimeChangesAtItsSample) {
    AudioContext ctx;
    Param p(ctx, 1.0f);
    p.setValueAtTime(0.25f, 300.0 / kSampleRate);
    const auto v = renderizar(ctx, p, 4);
    EXPECT_FLOAT_EQ(v[299], 1.0f);
    EXPECT_FLOAT_EQ(v[300], 0.25f);
    EXPECT_FLOAT_EQ(v[511], 0.25f);
    EXPECT_FLOAT_EQ(p.value(), 0.25f);
}

TEST(Param, LinearRampIsExactAtItsEndAndLinearInBetween) {
    AudioContext ctx;
    Param p(ctx, 0.0f);
    p.setValueAtTime(0.0f, 100.0 / kSampleRate);
    p.linearRampToValueAtTime(1.0f, 1100.0 / kSampleRate);
    const auto v = renderizar(ctx, p, 12);
    EXPECT_FLOAT_EQ(v[100], 0.0f);
    EXPECT_NEAR(v[600], 0.5f, 1e-6);
    EXPECT_NEAR(v[350], 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(v[1100], 1.0f);
    EXPECT_FLOAT_EQ(v[1500], 1.0f);
}

TEST(Param, SetTargetReaches63PercentAfterOneTimeConstant) {
    for (double tau : {0.005, 0.01, 0.02}) {
        AudioContext ctx;
        Param p(ctx, 0.0f);
        const double t0 = 64.0 / kSampleRate;
        p.setTargetAtTime(2.0f, t0, tau);
        const auto v = renderizar(ctx, p, 40);
        const int n = 64 + static_cast<int>(std::lround(tau * kSampleRate));
        EXPECT_FLOAT_EQ(v[64], 0.0f) << tau;
        // One time constant in: 63.2 % of the step (exactly, at the nearest sample).
        EXPECT_NEAR(v[n] / 2.0, 1.0 - std::exp(-(n - 64) / (tau * kSampleRate)), 1e-5) << tau;
        EXPECT_NEAR(v[n] / 2.0, 0.632, 2e-3) << tau;
        EXPECT_GT(v[n + 1], v[n]);
    }
}

TEST(Param, SetTargetFromThePastStartsFromTheCurrentValue) {
    AudioContext ctx;
    Param p(ctx, 1.0f);
    renderizar(ctx, p, 10);
    // Scheduled 10 quanta late: no jump, the approach starts now.
    p.setTargetAtTime(0.0f, 0.0, 0.01);
    const auto v = renderizar(ctx, p, 1);
    EXPECT_NEAR(v[0], 1.0f, 1e-6);
    EXPECT_NEAR(v[1], std::exp(-1.0 / (kSampleRate * 0.01)), 1e-6);
}

TEST(Param, RampAfterRunningTargetStartsFromItsCurrentValue) {
    AudioContext ctx;
    Param p(ctx, 0.0f);
    p.setTargetAtTime(1.0f, 0.0, 0.01);
    const auto a = renderizar(ctx, p, 4);
    const double ahora = ctx.currentTime();
    p.linearRampToValueAtTime(0.0f, ahora + 512.0 / kSampleRate);
    const auto b = renderizar(ctx, p, 5);
    const double v0 = a.back() + (1.0 - a.back()) * (1.0 - std::exp(-1.0 / (kSampleRate * 0.01)));
    EXPECT_NEAR(b[0], v0, 2e-3);
    EXPECT_NEAR(b[256], v0 / 2, 2e-3);
    EXPECT_FLOAT_EQ(b[512], 0.0f);
}

TEST(Param, CancelRemovesFutureEventsAndHoldsARampInProgress) {
    AudioContext ctx;
    Param p(ctx, 0.0f);
    p.setValueAtTime(0.0f, 0.0);
    p.linearRampToValueAtTime(1.0f, 1024.0 / kSampleRate);
    p.setValueAtTime(5.0f, 2000.0 / kSampleRate);
    const auto a = renderizar(ctx, p, 4);  // halfway up the ramp
    p.cancelScheduledValues(ctx.currentTime());
    const auto b = renderizar(ctx, p, 20);
    EXPECT_NEAR(a.back(), 511.0 / 1024.0, 1e-5);
    EXPECT_NEAR(b[0], a.back(), 1e-5);
    EXPECT_NEAR(b.back(), a.back(), 1e-5);  // neither the ramp's end nor the later 5
}

TEST(Param, ModulationIsAddedAndClampedToTheRange) {
    AudioContext ctx;
    Param p(ctx, 0.5f, 0.0f, 1.0f);
    BlocoDeAudio lfo;
    lfo.clear(1);
    lfo.silent = false;
    for (int i = 0; i < kQuantumFrames; ++i)
        lfo.data[0][i] = (i < 64) ? 0.25f : 0.75f;
    p.connect(&lfo);
    const auto v = renderizar(ctx, p, 1);
    EXPECT_FLOAT_EQ(v[0], 0.75f);
    EXPECT_FLOAT_EQ(v[100], 1.0f);
}

TEST(Param, ControlRateHoldsTheFirstValueOfEachQuantum) {
    AudioContext ctx;
    Param p(ctx, 0.0f, -10, 10, Param::Rate::Control);
    p.linearRampToValueAtTime(1.0f, 256.0 / kSampleRate);
    const auto v = renderizar(ctx, p, 3);
    EXPECT_FLOAT_EQ(v[0], v[127]);
    EXPECT_NEAR(v[128], 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(v[256], 1.0f);
}
