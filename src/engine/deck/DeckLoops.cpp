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
    loop.active = true;
    loop.start = start;
    loop.end = end;
    if (beats) loop.beats = *beats;
    enviarLoop();
    emit("loop");
}

void Deck::enviarLoop() {
    auto c = DeckCommand::of(DeckCommand::Type::Loop);
    c.active = loop.active;
    if (loop.active) {
        c.start = loop.start;
        c.end = loop.end;
    }
    send(std::move(c));
}

void Deck::beatLoop(double beats) {
    if (!track || beatLen() == 0) return;
    const double start = q(livePos());
    setLoop(start, start + beats * beatLen(), beats);
}

void Deck::exitLoop() {
    loop.active = false;
    adjust = LoopAdjust::None;
    enviarLoop();
    emit("loop");
}

void Deck::reloop() {
    if (loop.end <= loop.start) return;
    setLoop(loop.start, loop.end);
    jump(loop.start, true);
}

void Deck::loopScale(double f) {
    if (!loop.active) {
        loop.beats = std::clamp(loop.beats * f, 0.125, 32.0);
        return;
    }
    const double length = (loop.end - loop.start) * f;
    if (length < kMinLoopSeconds * ctx.sampleRate()) return;
    setLoop(loop.start, loop.start + length, loop.beats * f);
}

void Deck::loopIn() {
    loop.start = q(livePos());
    loop.active = false;
    emit("loop");
}

void Deck::loopOut() {
    const double end = q(livePos());
    if (loop.start >= end) return;
    setLoop(loop.start, end);
}

void Deck::loopInOuAjuste() {
    if (loop.active) {
        setAdjust(LoopAdjust::In);
    } else {
        loopIn();
    }
}

void Deck::loopOutOuAjuste() {
    if (loop.active) {
        setAdjust(LoopAdjust::Out);
    } else {
        loopOut();
    }
}

void Deck::setAdjust(LoopAdjust which) {
    if (!loop.active) {
        adjust = LoopAdjust::None;
        return;
    }
    adjust = adjust == which ? LoopAdjust::None : which;
    emit("loop");
}

bool Deck::ajustaLoop(double delta) {
    if (adjust == LoopAdjust::None || !loop.active || !track) return false;
    const double min = track->sr * kMinLoopSeconds;
    if (adjust == LoopAdjust::In) {
        loop.start = std::min(loop.end - min, std::max(0.0, loop.start + delta));
    } else {
        loop.end = std::max(loop.start + min, std::min(static_cast<double>(track->frames - 1), loop.end + delta));
    }
    if (beatLen() != 0) loop.beats = (loop.end - loop.start) / beatLen();
    enviarLoop();
    emit("loop");
    return true;
}

void Deck::cicloAutoLoop() {
    const auto it = std::find(kAutoBeats.begin(), kAutoBeats.end(), autoBeats);
    autoBeats = (it == kAutoBeats.end() || it + 1 == kAutoBeats.end()) ? kAutoBeats.front() : *(it + 1);
    emit("loop");
}

void Deck::beatJump(double beats) {
    if (beatLen() == 0) return;
    jump(livePos() + beats * beatLen());
}

}  // namespace zunda::engine
