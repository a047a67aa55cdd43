#include "engine/deck/KeylockDoDeck.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zunda::engine {

namespace {

std::array<float, KeylockDoDeck::GRAIN> makeHann() {
    std::array<float, KeylockDoDeck::GRAIN> w{};
    for (int i = 0; i < KeylockDoDeck::GRAIN; ++i) {
        w[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / KeylockDoDeck::GRAIN));
    }
    return w;
}

// Built at start-up, before any audio thread runs, so the first keylocked block
// does not pay for it (nor for a guarded static's first call).
const std::array<float, KeylockDoDeck::GRAIN> HANN = makeHann();

// Eight independent partial sums let the compiler keep the products in vector
// registers without reassociating a single float sum.
float dot256(const float* a, const float* b) noexcept {
    float s[8] = {};
    for (int k = 0; k < KeylockDoDeck::CORR_LEN; k += 8) {
        for (int j = 0; j < 8; ++j)
            s[j] += a[k + j] * b[k + j];
    }
    return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

}  // namespace

const std::array<float, KeylockDoDeck::GRAIN>& KeylockDoDeck::hann() noexcept {
    return HANN;
}

void KeylockDoDeck::reset() noexcept {
    a_ = Grain{};
    b_ = Grain{};
    grainClock_ = 0;
}

double KeylockDoDeck::searchStart(const float* x, std::int64_t frames, double nominal, double otherReadPos) noexcept {
    using deck::roundHalfUp;
    using deck::sampleAt;
    const std::int64_t refAt = roundHalfUp(otherReadPos);
    for (int k = 0; k < CORR_LEN; ++k)
        ref_[k] = sampleAt(x, frames, refAt + k);

    const std::int64_t lo = roundHalfUp(nominal) - kReach;
    if (lo >= 0 && lo + kWindow <= frames) {
        std::copy(x + lo, x + lo + kWindow, window_.begin());
    } else {
        for (int j = 0; j < kWindow; ++j)
            window_[j] = sampleAt(x, frames, lo + j);
    }
    // Running energy, so each candidate's energy is one subtraction.
    float sq[kWindow];
    for (int j = 0; j < kWindow; ++j)
        sq[j] = window_[j] * window_[j];
    energy_[0] = 0;
    for (int j = 0; j < kWindow; ++j)
        energy_[j + 1] = energy_[j] + sq[j];
    // Normalised by the candidate's energy only: the reference is the same for all.
    auto score = [this](int offset) {
        const int j = offset + kReach;
        const double num = dot256(ref_.data(), window_.data() + j);
        const double den = 1e-9 + (energy_[j + CORR_LEN] - energy_[j]);
        return num / std::sqrt(den);
    };

    // Strictly greater replaces, so among equal scores the lowest offset wins.
    int best = -kSearch;
    double bestScore = score(best);
    for (int o = -kSearch + 4; o <= kSearch; o += 4) {
        const double s = score(o);
        if (s > bestScore) {
            bestScore = s;
            best = o;
        }
    }
    int fine = best - 3;
    double fineScore = score(fine);
    for (int o = best - 2; o <= best + 3; ++o) {
        const double s = score(o);
        if (s > fineScore) {
            fineScore = s;
            fine = o;
        }
    }
    return nominal + fine;
}

void KeylockDoDeck::launch(Grain& grain, const Grain* other, const float* x, std::int64_t frames,
                           double nominal) noexcept {
    grain.present = true;
    grain.i = 0;
    grain.start = other ? searchStart(x, frames, nominal, other->start + other->i) : nominal;
}

// Adds `len` frames of one grain, weighted by its window, into left/right.
// The grain reads whole-frame steps from a fractional start, so one set of
// cubic weights serves the whole run.
void KeylockDoDeck::addGrain(const Grain& g, const AudioDaFaixa& track, float* left, float* right, int len) noexcept {
    const auto frames = static_cast<std::int64_t>(track.length());
    const float* x0 = track.channels[0].data();
    const bool stereo = track.channels.size() > 1;
    const float* x1 = stereo ? track.channels[1].data() : x0;
    const float* w = HANN.data() + g.i;
    const double p0 = g.start + g.i;
    if (p0 >= 1.0 && p0 + (len - 1) < static_cast<double>(frames - 2)) {
        const double whole = std::floor(p0);
        const auto i0 = static_cast<std::int64_t>(whole);
        const deck::PesosCubicos cw(static_cast<float>(p0 - whole));
        float y[HOP];
        for (int c = 0; c < (stereo ? 2 : 1); ++c) {
            cw.run(c == 0 ? x0 : x1, i0, y, len);
            float* __restrict out = c == 0 ? left : right;
            for (int k = 0; k < len; ++k)
                out[k] += w[k] * y[k];
        }
        return;
    }
    for (int k = 0; k < len; ++k) {  // near an end of the track
        left[k] += w[k] * deck::readCubic(x0, frames, p0 + k);
        if (stereo) right[k] += w[k] * deck::readCubic(x1, frames, p0 + k);
    }
}

void KeylockDoDeck::render(const AudioDaFaixa& track, float* left, float* right, int n, double& pos, double r,
                           const deck::PassoDaLeitura& step) noexcept {
    const auto frames = static_cast<std::int64_t>(track.length());
    const float* x0 = track.channels[0].data();
    const bool stereo = track.channels.size() > 1;

    // Grains are launched only when the clock is at 0 and last 2 hops, so the
    // set of sounding grains is fixed between two launches: render in runs.
    for (int f = 0; f < n;) {
        if (grainClock_ == 0) {
            if (!a_.active()) {
                launch(a_, b_.active() ? &b_ : nullptr, x0, frames, pos);
            } else if (!b_.active()) {
                launch(b_, &a_, x0, frames, pos);
            }
        }
        const int len = std::min(n - f, HOP - grainClock_);
        std::fill(left + f, left + f + len, 0.0f);
        std::fill(right + f, right + f + len, 0.0f);
        for (Grain* g : {&a_, &b_}) {
            if (!g->active()) continue;
            const int run = std::min(len, GRAIN - g->i);
            addGrain(*g, track, left + f, right + f, run);
            g->i += run;
        }
        for (int k = 0; k < len; ++k)
            pos = step(pos, r);
        grainClock_ = (grainClock_ + len) % HOP;
        f += len;
    }
    if (!stereo) std::copy(left, left + n, right);
}

}  // namespace zunda::engine
