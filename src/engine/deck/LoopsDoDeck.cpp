// Deck: beat loops, loop in/out, edge adjustment, reloop and beat jump.
#include <algorithm>
#include <array>

#include "engine/deck/Deck.h"

namespace zunda::engine {

namespace {

constexpr double kMinLoopSeconds = 0.02;  // a loop is never shorter than 20 ms
constexpr std::array<double, 6> kAutoBeats = {0.5, 1, 2, 4, 8, 16};

}  // namespace

void Deck::setLoop(double start, double end, std::optional<double> beats) {
    loop_.active = true;
    loop_.start = start;
    loop_.end = end;
    if (beats) loop_.beats = *beats;
    enviarLoop();
    emit("loop");
}

void Deck::enviarLoop() {
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Loop);
    c.active = loop_.active;
    if (loop_.active) {
        c.start = loop_.start;
        c.end = loop_.end;
    }
    send(std::move(c));
}

void Deck::beatLoop(double beats) {
    if (!track_ || beatLen() == 0) return;
    const double start = q(livePos());
    setLoop(start, start + beats * beatLen(), beats);
}

void Deck::exitLoop() {
    loop_.active = false;
    adjust_ = AjusteDeLoop::Nenhum;
    enviarLoop();
    emit("loop");
}

void Deck::reloop() {
    if (loop_.end <= loop_.start) return;
    setLoop(loop_.start, loop_.end);
    jump(loop_.start, true);
}

void Deck::loopScale(double f) {
    if (!loop_.active) {
        loop_.beats = std::clamp(loop_.beats * f, 0.125, 32.0);
        return;
    }
    const double length = (loop_.end - loop_.start) * f;
    if (length < kMinLoopSeconds * ctx.sampleRate()) return;
    setLoop(loop_.start, loop_.start + length, loop_.beats * f);
}

void Deck::loopIn() {
    loop_.start = q(livePos());
    loop_.active = false;
    emit("loop");
}

void Deck::loopOut() {
    const double end = q(livePos());
    if (loop_.start >= end) return;
    setLoop(loop_.start, end);
}

void Deck::loopInOuAjuste() {
    if (loop_.active) {
        setAdjust(AjusteDeLoop::In);
    } else {
        loopIn();
    }
}

void Deck::loopOutOuAjuste() {
    if (loop_.active) {
        setAdjust(AjusteDeLoop::Out);
    } else {
        loopOut();
    }
}

void Deck::setAdjust(AjusteDeLoop which) {
    if (!loop_.active) {
        adjust_ = AjusteDeLoop::Nenhum;
        return;
    }
    adjust_ = adjust_ == which ? AjusteDeLoop::Nenhum : which;
    emit("loop");
}

bool Deck::ajustaLoop(double delta) {
    if (adjust_ == AjusteDeLoop::Nenhum || !loop_.active || !track_) return false;
    const double min = track_->sr * kMinLoopSeconds;
    if (adjust_ == AjusteDeLoop::In) {
        loop_.start = std::min(loop_.end - min, std::max(0.0, loop_.start + delta));
    } else {
        loop_.end = std::max(loop_.start + min, std::min(static_cast<double>(track_->frames - 1), loop_.end + delta));
    }
    if (beatLen() != 0) loop_.beats = (loop_.end - loop_.start) / beatLen();
    enviarLoop();
    emit("loop");
    return true;
}

void Deck::cicloAutoLoop() {
    const auto it = std::find(kAutoBeats.begin(), kAutoBeats.end(), autoBeats_);
    autoBeats_ = (it == kAutoBeats.end() || it + 1 == kAutoBeats.end()) ? kAutoBeats.front() : *(it + 1);
    emit("loop");
}

void Deck::beatJump(double beats) {
    if (beatLen() == 0) return;
    jump(livePos() + beats * beatLen());
}

}  // namespace zunda::engine
