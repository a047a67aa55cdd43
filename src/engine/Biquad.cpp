#include "engine/Biquad.h"

#include <cfloat>
#include <cmath>
#include <complex>
#include <numbers>

namespace zunda::engine {

namespace {

Biquad::Coefficients normalizar(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

Biquad::Coefficients constante(double g) {
    return {g, 0, 0, 0, 0};
}

// Below this the filter's memory counts as silence (about −200 dB).
constexpr double kQuiet = 1e-10;

}  // namespace

Biquad::Biquad(AudioContext& ctx, Type type) noexcept
    : frequency(ctx, 350.0f, 0.0f, static_cast<float>(ctx.sampleRate() / 2)),
      Q(ctx, 1.0f),
      gain(ctx, 0.0f, -FLT_MAX, 1541.0f),
      detune(ctx, 0.0f, -153600.0f, 153600.0f),
      ctx_(ctx),
      uiType_(type),
      type_(type) {}

void Biquad::setType(Type type) noexcept {
    uiType_ = type;
    ctx_.post(command(&Biquad::aplicarTipo, this, static_cast<std::int64_t>(type)));
}

void Biquad::aplicarTipo(const Comando& c) noexcept {
    static_cast<Biquad*>(c.target)->type_ = static_cast<Type>(c.i);
}

Biquad::Coefficients Biquad::coefficients(Type type, double sampleRate, double frequency, double q, double gainDb,
                                          double detuneCents) noexcept {
    const double nyquist = sampleRate / 2;
    double f = frequency * std::pow(2.0, detuneCents / 1200.0);
    f = std::clamp(f / nyquist, 0.0, 1.0);  // normalised: 1 is the Nyquist frequency
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = std::numbers::pi * f;
    const double cw = std::cos(w0);
    const double sw = std::sin(w0);
    switch (type) {
        case Type::Lowpass: {
            if (f >= 1) return constante(1);
            if (f <= 0) return constante(0);
            const double alpha = sw / (2 * std::pow(10.0, q / 20.0));
            const double beta = (1 - cw) / 2;
            return normalizar(beta, 2 * beta, beta, 1 + alpha, -2 * cw, 1 - alpha);
        }
        case Type::Highpass: {
            if (f >= 1) return constante(0);
            if (f <= 0) return constante(1);
            const double alpha = sw / (2 * std::pow(10.0, q / 20.0));
            const double beta = (1 + cw) / 2;
            return normalizar(beta, -2 * beta, beta, 1 + alpha, -2 * cw, 1 - alpha);
        }
        case Type::Bandpass: {
            if (f <= 0 || f >= 1) return constante(0);
            if (q <= 0) return constante(1);
            const double alpha = sw / (2 * q);
            return normalizar(alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha);
        }
        case Type::Lowshelf:
        case Type::Highshelf: {
            const bool low = type == Type::Lowshelf;
            if (f >= 1) return constante(low ? A * A : 1);
            if (f <= 0) return constante(low ? 1 : A * A);
            // Shelf slope S = 1.
            const double alpha = sw / 2 * std::sqrt(2.0);
            const double k2 = 2 * std::sqrt(A) * alpha;
            const double ap = A + 1, am = A - 1;
            if (low)
                return normalizar(A * (ap - am * cw + k2), 2 * A * (am - ap * cw), A * (ap - am * cw - k2),
                                  ap + am * cw + k2, -2 * (am + ap * cw), ap + am * cw - k2);
            return normalizar(A * (ap + am * cw + k2), -2 * A * (am + ap * cw), A * (ap + am * cw - k2),
                              ap - am * cw + k2, 2 * (am - ap * cw), ap - am * cw - k2);
        }
        case Type::Peaking: {
            if (f <= 0 || f >= 1) return constante(1);
            if (q <= 0) return constante(A * A);
            const double alpha = sw / (2 * q);
            return normalizar(1 + alpha * A, -2 * cw, 1 - alpha * A, 1 + alpha / A, -2 * cw, 1 - alpha / A);
        }
        case Type::Notch: {
            if (f <= 0 || f >= 1) return constante(1);
            if (q <= 0) return constante(0);
            const double alpha = sw / (2 * q);
            return normalizar(1, -2 * cw, 1, 1 + alpha, -2 * cw, 1 - alpha);
        }
        case Type::Allpass: {
            if (f <= 0 || f >= 1) return constante(1);
            if (q <= 0) return constante(-1);
            const double alpha = sw / (2 * q);
            return normalizar(1 - alpha, -2 * cw, 1 + alpha, 1 + alpha, -2 * cw, 1 - alpha);
        }
    }
    return constante(1);
}

void Biquad::getFrequencyResponse(const float* frequencyHz, float* magnitude, float* phase, int count) const noexcept {
    const double fs = ctx_.sampleRate();
    const Coefficients k = coefficients(uiType_, fs, frequency.value(), Q.value(), gain.value(), detune.value());
    for (int n = 0; n < count; ++n) {
        const double f = frequencyHz[n];
        if (!(f >= 0 && f <= fs / 2)) {
            magnitude[n] = std::nanf("");
            phase[n] = std::nanf("");
            continue;
        }
        const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * f / fs);
        const std::complex<double> z2 = z1 * z1;
        const std::complex<double> h = (k.b0 + k.b1 * z1 + k.b2 * z2) / (1.0 + k.a1 * z1 + k.a2 * z2);
        magnitude[n] = static_cast<float>(std::abs(h));
        phase[n] = static_cast<float>(std::arg(h));
    }
}

void Biquad::prepare() noexcept {
    frequency.render();
    Q.render();
    gain.render();
    detune.render();
    const double fs = ctx_.sampleRate();
    constantCoefficients_ = frequency.isConstant() && Q.isConstant() && gain.isConstant() && detune.isConstant();
    if (constantCoefficients_) {
        coeffs_[0] = coefficients(type_, fs, frequency.constantValue(), Q.constantValue(), gain.constantValue(),
                                  detune.constantValue());
        return;
    }
    float last[4] = {NAN, NAN, NAN, NAN};
    for (int i = 0; i < kQuantumFrames; ++i) {
        const float v[4] = {frequency[i], Q[i], gain[i], detune[i]};
        if (i > 0 && v[0] == last[0] && v[1] == last[1] && v[2] == last[2] && v[3] == last[3]) {
            coeffs_[i] = coeffs_[i - 1];
            continue;
        }
        coeffs_[i] = coefficients(type_, fs, v[0], v[1], v[2], v[3]);
        std::copy(v, v + 4, last);
    }
}

bool Biquad::stateIsQuiet() const noexcept {
    for (const State& s : state_)
        if (std::fabs(s.y1) > kQuiet || std::fabs(s.y2) > kQuiet || std::fabs(s.x1) > kQuiet ||
            std::fabs(s.x2) > kQuiet)
            return false;
    return true;
}

void Biquad::reset() noexcept {
    for (State& s : state_)
        s = State{};
    quiet_ = true;
}

void Biquad::idle() noexcept {
    frequency.render();
    Q.render();
    gain.render();
    detune.render();
    reset();
}

void Biquad::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    if (in.silent && quiet_) {
        // Nothing in, nothing ringing: keep the parameters' clocks, skip the filter.
        frequency.render();
        Q.render();
        gain.render();
        detune.render();
        out.clear(in.channels);
        return;
    }
    prepare();
    const int channels = in.channels;
    for (int c = 0; c < channels; ++c) {
        const float* x = in.data[c];
        float* y = out.data[c];
        if (constantCoefficients_) {
            const Coefficients k = coeffs_[0];
            State s = state_[c];
            for (int i = 0; i < kQuantumFrames; ++i) {
                const double xi = x[i];
                const double yi = k.b0 * xi + k.b1 * s.x1 + k.b2 * s.x2 - k.a1 * s.y1 - k.a2 * s.y2;
                s.x2 = s.x1;
                s.x1 = xi;
                s.y2 = s.y1;
                s.y1 = yi;
                y[i] = static_cast<float>(yi);
            }
            state_[c] = s;
        } else {
            for (int i = 0; i < kQuantumFrames; ++i)
                y[i] = tick(c, i, x[i]);
        }
    }
    out.channels = channels;
    out.silent = false;
    if (in.silent && stateIsQuiet()) {
        reset();
        out.clear(channels);
    } else {
        quiet_ = false;
    }
}

}  // namespace zunda::engine
