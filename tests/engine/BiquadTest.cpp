// Biquad magnitudes rendered offline against the analytic responses of the
// cookbook's analog prototypes under the bilinear transform.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "Renderizar.h"
#include "engine/Biquad.h"

using namespace zunda::engine;
using namespace zunda::engine::teste;
using Tipo = Biquad::Type;

namespace {

// |H| of the analog prototype at the frequency that the bilinear transform maps to f.
double analitico(Tipo tipo, double f0, double q, double gainDb, double f) {
    const double W = std::tan(std::numbers::pi * f / kSampleRate) / std::tan(std::numbers::pi * f0 / kSampleRate);
    const std::complex<double> s(0, W);
    const double A = std::pow(10.0, gainDb / 40);
    const double qLin = std::pow(10.0, q / 20);  // lowpass and highpass take Q in dB
    std::complex<double> h;
    switch (tipo) {
        case Tipo::Lowpass:
            h = 1.0 / (s * s + s / qLin + 1.0);
            break;
        case Tipo::Highpass:
            h = s * s / (s * s + s / qLin + 1.0);
            break;
        case Tipo::Bandpass:
            h = (s / q) / (s * s + s / q + 1.0);
            break;
        case Tipo::Notch:
            h = (s * s + 1.0) / (s * s + s / q + 1.0);
            break;
        case Tipo::Allpass:
            h = (s * s - s / q + 1.0) / (s * s + s / q + 1.0);
            break;
        case Tipo::Peaking:
            h = (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
            break;
        case Tipo::Lowshelf: {
            const double k = std::sqrt(A) * std::sqrt(2.0);  // shelf slope 1
            h = A * (s * s + k * s + A) / (A * s * s + k * s + 1.0);
            break;
        }
        case Tipo::Highshelf: {
            const double k = std::sqrt(A) * std::sqrt(2.0);
            h = A * (A * s * s + k * s + 1.0) / (s * s + k * s + A);
            break;
        }
    }
    return std::abs(h);
}

struct Caso {
    Tipo tipo;
    float f0, q, gain, detune;
    double teste;  // Hz
};

}  // namespace

TEST(Biquad, RenderedMagnitudeMatchesTheAnalyticResponse) {
    const Caso casos[] = {
        {Tipo::Lowpass, 1000, 0, 0, 0, 1000},
        {Tipo::Lowpass, 1000, 6.7f, 0, 0, 1000},
        {Tipo::Lowpass, 2202, 3.7f, 0, 0, 8000},
        {Tipo::Lowpass, 500, 1, 0, 0, 100},
        {Tipo::Highpass, 424, 3.7f, 0, 0, 424},
        {Tipo::Highpass, 424, 3.7f, 0, 0, 100},
        {Tipo::Bandpass, 1000, 2, 0, 0, 1000},
        {Tipo::Bandpass, 1000, 2, 0, 0, 3000},
        {Tipo::Lowshelf, 200, 1, -26, 0, 50},
        {Tipo::Lowshelf, 200, 1, 9, 0, 200},
        {Tipo::Highshelf, 4000, 1, -70, 0, 15000},
        {Tipo::Highshelf, 4000, 1, 6, 0, 1000},
        {Tipo::Peaking, 1000, 0.8f, -13, 0, 1000},
        {Tipo::Peaking, 1000, 0.8f, 4.5f, 0, 1500},
        {Tipo::Allpass, 700, 0.6f, 0, 0, 1300},
        {Tipo::Notch, 1000, 4, 0, 0, 1100},
        // Detune: 1200 cents doubles the frequency.
        {Tipo::Lowpass, 500, 6, 0, 1200, 1000},
        {Tipo::Allpass, 960, 0.6f, 0, -1800, 500},
    };
    for (const Caso& c : casos) {
        AudioContext ctx;
        Biquad f(ctx, c.tipo);
        f.frequency.setValue(c.f0);
        f.Q.setValue(c.q);
        f.gain.setValue(c.gain);
        f.detune.setValue(c.detune);
        const std::size_t n = 22050;
        const auto r = renderizar(ctx, n, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
            BlocoDeAudio x;
            seno(q, x, c.teste, 0.5);
            f.process(x, m);
        });
        const double f0 = c.f0 * std::exp2(c.detune / 1200.0);
        const double esperado = analitico(c.tipo, f0, c.q, c.gain, c.teste);
        const double medido = amplitude(r.master.channels[0], n / 2, n, c.teste) / 0.5;
        EXPECT_NEAR(db(medido), db(esperado), 0.02) << static_cast<int>(c.tipo) << " f0 " << c.f0 << " at " << c.teste;

        // The UI's response query agrees with what renders.
        const float fq = static_cast<float>(c.teste);
        float mag = 0, fase = 0;
        f.getFrequencyResponse(&fq, &mag, &fase, 1);
        EXPECT_NEAR(db(mag), db(esperado), 0.01);
    }
}

TEST(Biquad, KnownPointsOfTheCookbookFilters) {
    // Lowpass and highpass peak at their Q in dB at f0; a shelf sits at half
    // its gain at f0 and at its full gain far inside the shelf.
    EXPECT_NEAR(db(analitico(Tipo::Lowpass, 1000, 6, 0, 1000)), 6.0, 1e-9);
    EXPECT_NEAR(db(analitico(Tipo::Highpass, 1000, -3, 0, 1000)), -3.0, 1e-9);
    EXPECT_NEAR(db(analitico(Tipo::Lowshelf, 200, 1, -26, 200)), -13.0, 1e-9);
    EXPECT_NEAR(db(analitico(Tipo::Lowshelf, 200, 1, -26, 5)), -26.0, 0.01);
    EXPECT_NEAR(db(analitico(Tipo::Peaking, 1000, 0.8, 4.5, 1000)), 4.5, 1e-9);
}

TEST(Biquad, EdgeFrequenciesFollowTheLimits) {
    const double fs = kSampleRate;
    auto dc = [](const Biquad::Coefficients& k) { return (k.b0 + k.b1 + k.b2) / (1 + k.a1 + k.a2); };
    // At the Nyquist frequency a lowpass passes everything, a highpass nothing;
    // at 0 Hz the other way round; a low shelf at Nyquist is a plain gain of A².
    EXPECT_DOUBLE_EQ(Biquad::coefficients(Tipo::Lowpass, fs, fs / 2, 1, 0, 0).b0, 1.0);
    EXPECT_DOUBLE_EQ(Biquad::coefficients(Tipo::Highpass, fs, fs / 2, 1, 0, 0).b0, 0.0);
    EXPECT_DOUBLE_EQ(Biquad::coefficients(Tipo::Lowpass, fs, 0, 1, 0, 0).b0, 0.0);
    EXPECT_DOUBLE_EQ(Biquad::coefficients(Tipo::Highpass, fs, 0, 1, 0, 0).b0, 1.0);
    EXPECT_NEAR(Biquad::coefficients(Tipo::Lowshelf, fs, fs / 2, 1, 12, 0).b0, std::pow(10.0, 12.0 / 20), 1e-12);
    // A lowpass above Nyquist by detune is clamped there, not folded.
    EXPECT_DOUBLE_EQ(Biquad::coefficients(Tipo::Lowpass, fs, 15000, 1, 0, 1200).b0, 1.0);
    EXPECT_NEAR(dc(Biquad::coefficients(Tipo::Lowshelf, fs, 200, 1, -70, 0)), std::pow(10.0, -70.0 / 20), 1e-9);
}

TEST(Biquad, SweptFrequencyStaysStableAndSettlesOnTheTarget) {
    AudioContext ctx;
    Biquad f(ctx, Tipo::Lowpass);
    f.frequency.setValue(22050);
    f.Q.setValue(6.7f);
    // Close the low-pass to 220 Hz with the mixer's 10 ms approach while a 1 kHz tone plays.
    f.frequency.setTargetAtTime(220, 0.05, 0.01);
    const std::size_t n = 44100;
    const auto r = renderizar(ctx, n, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        BlocoDeAudio x;
        seno(q, x, 1000, 0.5);
        f.process(x, m);
    });
    const auto& y = r.master.channels[0];
    for (float v : y)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(amplitude(y, 0, 2000, 1000) / 0.5, 1.0, 0.01);
    EXPECT_NEAR(db(amplitude(y, n / 2, n, 1000) / 0.5), db(analitico(Tipo::Lowpass, 220, 6.7, 0, 1000)), 0.02);
}

TEST(Biquad, SilentInputAfterTheTailCostsNothingAndIsMarkedSilent) {
    AudioContext ctx;
    Biquad f(ctx, Tipo::Peaking);
    f.frequency.setValue(1000);
    f.gain.setValue(6);
    BlocoDeAudio out;
    bool silencioso = false;
    renderizar(ctx, 44100, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        BlocoDeAudio x;
        if (q.frame < 4410)
            seno(q, x, 1000, 0.5);
        else
            x.clear(1);
        f.process(x, out);
        silencioso = out.silent;
        m.copyFrom(out);
    });
    EXPECT_TRUE(silencioso);
}
