#include "engine/deck/DeckKeylock.h"

#include <cmath>
#include <numbers>

namespace zunda::engine {

namespace {

std::array<float, DeckKeylock::GRAIN> makeHann() {
    std::array<float, DeckKeylock::GRAIN> w{};
    for (int i = 0; i < DeckKeylock::GRAIN; ++i) {
        w[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / DeckKeylock::GRAIN));
    }
    return w;
}

// Built at start-up, before any audio thread runs, so the first keylocked block
// does not pay for it (nor for a guarded static's first call).
const std::array<float, DeckKeylock::GRAIN> HANN = makeHann();

// Eight independent partial sums let the compiler keep the products in vector
// registers without reassociating a single float sum.
float dot256(const float* a, const float* b) noexcept {
    float s[8] = {};
    for (int k = 0; k < DeckKeylock::CORR_LEN; k += 8) {
        for (int j = 0; j < 8; ++j)
            s[j] += a[k + j] * b[k + j];
    }
    return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

}  // namespace

const std::array<float, DeckKeylock::GRAIN>& DeckKeylock::hann() noexcept {
    return HANN;
}

void DeckKeylock::reset() noexcept {
    a_ = Grain{};
    b_ = Grain{};
    grainClock_ = 0;
}

double DeckKeylock::searchStart(const float* x, std::int64_t frames, double nominal, double otherReadPos) noexcept {
    using deck::roundHalfUp;
    using deck::sampleAt;
    const std::int64_t refAt = roundHalfUp(otherReadPos);
    for (int k = 0; k < CORR_LEN; ++k)
        ref_[k] = sampleAt(x, frames, refAt + k);

    const std::int64_t lo = roundHalfUp(nominal) - REACH;
    energy_[0] = 0;
    for (int j = 0; j < WINDOW; ++j) {
        window_[j] = sampleAt(x, frames, lo + j);
        energy_[j + 1] = energy_[j] + static_cast<double>(window_[j]) * window_[j];
    }
    // Normalised by the candidate's energy only: the reference is the same for all.
    auto score = [this](int offset) {
        const int j = offset + REACH;
        const double num = dot256(ref_.data(), window_.data() + j);
        const double den = 1e-9 + (energy_[j + CORR_LEN] - energy_[j]);
        return num / std::sqrt(den);
    };

    // Strictly greater replaces, so among equal scores the lowest offset wins.
    int best = -SEARCH;
    double bestScore = score(best);
    for (int o = -SEARCH + 4; o <= SEARCH; o += 4) {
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

void DeckKeylock::launch(Grain& grain, const Grain* other, const float* x, std::int64_t frames,
                         double nominal) noexcept {
    grain.present = true;
    grain.i = 0;
    grain.start = other ? searchStart(x, frames, nominal, other->start + other->i) : nominal;
}

void DeckKeylock::render(const Track& track, float* left, float* right, int n, double& pos, double r,
                         const deck::PlayheadStep& step) noexcept {
    const std::int64_t frames = track.frames();
    const float* x0 = track.chans[0].data();
    const bool stereo = track.chans.size() > 1;
    const float* x1 = stereo ? track.chans[1].data() : x0;

    for (int f = 0; f < n; ++f) {
        if (grainClock_ == 0) {
            if (!a_.active()) {
                launch(a_, b_.active() ? &b_ : nullptr, x0, frames, pos);
            } else if (!b_.active()) {
                launch(b_, &a_, x0, frames, pos);
            }
        }
        float l = 0, rr = 0;
        for (Grain* g : {&a_, &b_}) {
            if (!g->active()) continue;
            const float w = HANN[g->i];
            const double p = g->start + g->i;
            l += w * deck::readCubic(x0, frames, p);
            if (stereo) rr += w * deck::readCubic(x1, frames, p);
            ++g->i;
        }
        left[f] = l;
        right[f] = stereo ? rr : l;
        pos = step(pos, r);
        grainClock_ = (grainClock_ + 1) % HOP;
    }
}

}  // namespace zunda::engine
