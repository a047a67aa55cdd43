#include "engine/deck/ProcessadorDoDeck.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zunda::engine {

namespace {

constexpr std::size_t kCommandCapacity = 1024;  // jog moves arrive at controller rate
constexpr std::size_t kReportCapacity = 256;    // ~6 s of reports if the UI stalls

// Keylock only in the range where time stretching sounds right: not near normal
// speed (it would only cost), not for scratching or fast search.
bool keylockApplies(const ProcessadorDoDeck::State& s, double r) noexcept {
    const double a = std::fabs(r);
    return s.keylock && !s.jogTouch && a > 0.5 && a < 1.6 && std::fabs(r - 1) > 0.0008;
}

}  // namespace

ProcessadorDoDeck::ProcessadorDoDeck(double sampleRate, OpcoesDoProcessador options)
    : commands_(kCommandCapacity), reports_(kReportCapacity) {
    s_.sr = sampleRate;
    if (options.chans) load(options.chans);
    s_.keylock = options.keylock;
    s_.keylockQualidade = options.keylockQualidade;
    if (options.rate) s_.rate = *options.rate;
    if (options.play && frames_ > 0) s_.playing = true;
}

bool ProcessadorDoDeck::post(ComandoDoDeck command) {
    return commands_.push(std::move(command));
}

std::optional<RelatoDoDeck> ProcessadorDoDeck::takeReport() {
    return reports_.pop();
}

void ProcessadorDoDeck::load(PonteiroDoAudio& track) noexcept {
    std::swap(track_, track);  // `track` now holds the old one, to be handed back
    frames_ = track_ && !track_->channels.empty() ? static_cast<std::int64_t>(track_->length()) : 0;
    espera_.reset();
    s_.pos = 0;
    s_.cur = 0;
    s_.playing = false;
    s_.ended = false;
    s_.loopActive = false;
    resetKeylock();
    rampOn_ = false;  // the old signal belonged to the old track
}

void ProcessadorDoDeck::flushReleased() noexcept {
    for (PonteiroDoAudio& t : graveyard_) {
        if (!t) continue;
        RelatoDoDeck r;
        r.type = RelatoDoDeck::Type::Released;
        r.released = std::move(t);
        if (!reports_.push(std::move(r))) {
            // NOLINTNEXTLINE(bugprone-use-after-move): a failed push takes nothing
            t = std::move(r.released);
            return;
        }
    }
}

void ProcessadorDoDeck::applyPending() noexcept {
    flushReleased();
    if (deferred_) {
        apply(*deferred_);
        if (deferred_) return;  // still no room for the old track
    }
    while (auto c = commands_.pop()) {
        deferred_ = std::move(*c);
        apply(*deferred_);
        if (deferred_) return;
    }
}

// Applies one command and clears deferred_, unless it is a load whose old track
// has nowhere to go yet.
void ProcessadorDoDeck::apply(ComandoDoDeck& c) noexcept {
    if (c.seq != 0) s_.seq = c.seq;
    if (c.type == ComandoDoDeck::Type::Load || c.type == ComandoDoDeck::Type::Estender) {
        PonteiroDoAudio* slot = nullptr;
        if (track_) {
            for (PonteiroDoAudio& t : graveyard_) {
                if (!t) {
                    slot = &t;
                    break;
                }
            }
            if (!slot) return;
        }
        if (c.type == ComandoDoDeck::Type::Load) {
            load(c.track);
        } else {
            estender(c.track);
        }
        parcial_ = c.parcial && frames_ > 0;
        if (espera_ && (!parcial_ || *espera_ < static_cast<double>(frames_ - 1))) {
            const double p = *espera_;
            espera_.reset();
            jumpTo(p, PedidoDePlay::Manter);
        }
        if (slot) *slot = std::move(c.track);
        deferred_.reset();
        flushReleased();
        return;
    }
    switch (c.type) {
        case ComandoDoDeck::Type::Load:
        case ComandoDoDeck::Type::Estender:
            break;
        case ComandoDoDeck::Type::Play:
            if (frames_ > 0) {
                s_.playing = true;
                s_.ended = false;
            }
            break;
        case ComandoDoDeck::Type::Pause:
            s_.playing = false;
            break;
        case ComandoDoDeck::Type::Jump:
            jumpTo(c.pos, c.play);
            break;
        case ComandoDoDeck::Type::JumpRel:
            jumpTo(s_.pos + c.delta, c.play);
            break;
        case ComandoDoDeck::Type::Rate:
            s_.rate = c.rate;
            break;
        case ComandoDoDeck::Type::Jog:
            s_.jogTouch = c.touch;
            s_.jogRate = c.rate;
            if (!c.touch && s_.slip) endSlip();
            if (c.touch && s_.slip && s_.vinyl) beginSlip();
            break;
        case ComandoDoDeck::Type::Loop:
            if (c.active) {
                s_.loopActive = true;
                s_.loopStart = c.start;
                s_.loopEnd = c.end;
                if (s_.slip) beginSlip();
                if (s_.pos > c.end || s_.pos < c.start) jumpTo(c.start, PedidoDePlay::Manter);
            } else {
                s_.loopActive = false;
                if (s_.slip) endSlip();
            }
            break;
        case ComandoDoDeck::Type::Cfg:
            if (c.vinyl) s_.vinyl = *c.vinyl;
            if (c.keylock) {
                s_.keylock = *c.keylock;
                resetKeylock();
            }
            if (c.keylockQualidade) {
                s_.keylockQualidade = *c.keylockQualidade;
                resetKeylock();
            }
            if (c.slip) {
                s_.slip = *c.slip;
                if (!s_.slip) endSlip();
            }
            if (c.startT) s_.startT = *c.startT;
            if (c.brakeT) s_.brakeT = *c.brakeT;
            break;
    }
    deferred_.reset();
}

// The same samples, more of them: the playhead, the platter and the loop stay.
void ProcessadorDoDeck::estender(PonteiroDoAudio& track) noexcept {
    std::swap(track_, track);
    frames_ = track_ && !track_->channels.empty() ? static_cast<std::int64_t>(track_->length()) : 0;
    s_.pos = std::min(s_.pos, static_cast<double>(std::max<std::int64_t>(0, frames_ - 1)));
    if (frames_ == 0) espera_.reset();
}

void ProcessadorDoDeck::jumpTo(double p, PedidoDePlay play) noexcept {
    rampOn_ = true;
    rampOld_ = s_.pos;
    rampN_ = 0;
    espera_.reset();
    if (parcial_ && p > static_cast<double>(frames_ - 1)) espera_ = p;  // not decoded yet: wait there
    s_.pos = std::max(0.0, std::min(p, static_cast<double>(frames_ - 1)));
    s_.ended = false;
    if (play == PedidoDePlay::Play && frames_ > 0) {
        s_.playing = true;
    } else if (play == PedidoDePlay::Pause) {
        s_.playing = false;
        s_.cur = 0;  // CUE during playback stops exactly at the point, no slide
    }
    resetKeylock();
}

void ProcessadorDoDeck::resetKeylock() noexcept {
    keylock_.reset();
    vocoder_.reset();
}

void ProcessadorDoDeck::beginSlip() noexcept {
    if (s_.slipping) return;
    s_.slipping = true;
    s_.slipPos = s_.pos;
}

void ProcessadorDoDeck::endSlip() noexcept {
    if (!s_.slipping) return;
    s_.slipping = false;
    jumpTo(s_.slipPos, PedidoDePlay::Manter);
}

void ProcessadorDoDeck::slew(int n) noexcept {
    const bool hand = s_.jogTouch && s_.vinyl;
    double target;
    if (hand) {
        target = s_.jogRate;  // the hand drives the record
    } else if (!s_.playing) {
        target = 0;
    } else {
        target = s_.jogTouch ? s_.rate : s_.rate + s_.jogRate;  // a released jog bends
    }
    if (hand) {
        s_.cur = target;
        return;
    }
    const double d = target - s_.cur;
    const bool accelerating =
        s_.cur == 0 ? target != 0 : std::fabs(target) > std::fabs(s_.cur) && (target > 0) == (s_.cur > 0);
    const double t = accelerating ? s_.startT : s_.brakeT;
    // Linear for a distance up to 1; beyond, a fixed fraction per block, so a
    // jog let go at -3x comes back in ln 4 ≈ 1.39 T, not 4 T.
    const double step = (n / std::max(0.001, t * s_.sr)) * std::max(1.0, std::fabs(d));
    if (std::fabs(d) <= step) {
        s_.cur = target;
    } else {
        s_.cur += d > 0 ? step : -step;
    }
}

void ProcessadorDoDeck::renderPlain(float* left, float* right, int n, double r,
                                    const deck::PassoDaLeitura& step) noexcept {
    const float* x0 = track_->channels[0].data();
    const bool stereo = track_->channels.size() > 1;
    const float* x1 = stereo ? track_->channels[1].data() : x0;
    const double lo = 1.0, hi = static_cast<double>(frames_ - 2);
    double ps[kQuantumFrames];
    for (int done = 0; done < n;) {
        const int len = std::min(n - done, kQuantumFrames);
        // The playhead's path first: when it stays inside the track, the reads
        // need no edge test.
        double p = s_.pos, minP = p, maxP = p;
        for (int k = 0; k < len; ++k) {
            ps[k] = p;
            minP = std::min(minP, p);
            maxP = std::max(maxP, p);
            p = step(p, r);
        }
        s_.pos = p;
        float* l = left + done;
        float* rr = right + done;
        if (r == 1.0 && minP >= lo && maxP < hi && ps[len - 1] - ps[0] == len - 1) {
            // Normal speed without a wrap: one fraction for the whole run.
            const double whole = std::floor(ps[0]);
            const deck::PesosCubicos cw(static_cast<float>(ps[0] - whole));
            cw.run(x0, static_cast<std::int64_t>(whole), l, len);
            if (stereo) cw.run(x1, static_cast<std::int64_t>(whole), rr, len);
        } else if (minP >= lo && maxP < hi) {
            for (int k = 0; k < len; ++k)
                l[k] = deck::readCubicInterior(x0, ps[k]);
            if (stereo)
                for (int k = 0; k < len; ++k)
                    rr[k] = deck::readCubicInterior(x1, ps[k]);
        } else {
            for (int k = 0; k < len; ++k)
                l[k] = deck::readCubic(x0, frames_, ps[k]);
            if (stereo)
                for (int k = 0; k < len; ++k)
                    rr[k] = deck::readCubic(x1, frames_, ps[k]);
        }
        if (!stereo) std::copy(l, l + len, rr);
        done += len;
    }
}

// After a jump the old signal (first channel, no loop wrap) fades out over 192
// frames while the new one fades in; the first frame is the old signal alone.
void ProcessadorDoDeck::declick(float* left, float* right, int n, double r) noexcept {
    const float* x0 = track_->channels[0].data();
    for (int f = 0; f < n && rampOn_; ++f) {
        const float g = static_cast<float>(rampN_) / DECLICK;
        const float old = deck::readCubic(x0, frames_, rampOld_);
        left[f] = left[f] * g + old * (1 - g);
        right[f] = right[f] * g + old * (1 - g);
        rampOld_ += r;
        if (++rampN_ >= DECLICK) rampOn_ = false;
    }
}

// A record at a standstill is silent: the sample under a still playhead would
// otherwise sit at the output as a constant offset (meters lit on a paused deck).
// False when the whole block came out silent.
bool ProcessadorDoDeck::restFade(float* left, float* right, int n, double r) noexcept {
    const int target = r != 0 ? DECLICK : 0;
    if (restN_ == target) {
        if (target != 0) return true;
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
        return false;
    }
    const int dir = target > restN_ ? 1 : -1;
    for (int f = 0; f < n; ++f) {
        if (restN_ != target) restN_ += dir;
        const float g = static_cast<float>(restN_) / DECLICK;
        left[f] *= g;
        right[f] *= g;
    }
    return true;
}

void ProcessadorDoDeck::report(double t) noexcept {
    RelatoDoDeck r;
    r.pos = espera_ ? *espera_ : s_.pos;
    r.t = t;
    r.rate = s_.cur;
    r.playing = s_.playing;
    r.slipPos = s_.slipping ? s_.slipPos : -1;
    r.ended = s_.ended;
    r.seq = s_.seq;
    // A full queue means the UI thread is not reading; the next report will do.
    if (reports_.push(std::move(r))) s_.ended = false;
}

bool ProcessadorDoDeck::process(float* left, float* right, int n, double blockStart) noexcept {
    applyPending();
    const double blockEnd = blockStart + n / s_.sr;
    auto count = [&] {
        if (++s_.tick % kReportPeriod == 0) report(blockEnd);
    };

    if (frames_ == 0) {
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
        s_.keylockUsed = false;
        count();
        return false;
    }

    slew(n);
    if (espera_) {
        // Waiting for the decoder to reach the playhead: silence, nothing moves.
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
        restN_ = 0;
        rampOn_ = false;
        s_.keylockUsed = false;
        count();
        return false;
    }
    const double r = s_.cur;
    const auto step = deck::PassoDaLeitura::of(s_.loopActive, s_.loopStart, s_.loopEnd);
    s_.keylockUsed = keylockApplies(s_, r);
    if (s_.keylockUsed && s_.keylockQualidade == KeylockQualidade::Alta) {
        vocoder_.render(*track_, left, right, n, s_.pos, r, step);
    } else if (s_.keylockUsed) {
        keylock_.render(*track_, left, right, n, s_.pos, r, step);
    } else {
        if (keylock_.hasGrains() || vocoder_.hasState()) resetKeylock();
        renderPlain(left, right, n, r, step);
    }
    if (rampOn_) declick(left, right, n, r);
    const bool sound = restFade(left, right, n, r);

    if (s_.slipping && s_.playing) {
        s_.slipPos = std::min(s_.slipPos + s_.rate * n, static_cast<double>(frames_ - 1));
    }
    if (s_.pos >= frames_ - 1 && !s_.loopActive) {
        s_.pos = static_cast<double>(frames_ - 1);
        if (parcial_) {
            espera_ = s_.pos;  // the decoder is behind: hold here until the rest arrives
        } else if (s_.playing) {
            s_.playing = false;
            s_.cur = 0;
            s_.ended = true;
        }
    }
    if (s_.pos < 0) {
        s_.pos = 0;
        if (s_.cur < 0 && !s_.jogTouch) s_.cur = 0;
    }
    count();
    return sound;
}

}  // namespace zunda::engine
