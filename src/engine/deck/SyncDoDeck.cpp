// Deck: tempo, configuration, jog, and beat sync with its phase watchdog.
#include <cmath>

#include "engine/deck/Deck.h"

namespace zunda::engine {

void Deck::enviarVelocidade() {
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Rate);
    c.rate = 1 + tempo_ / 100;
    send(std::move(c));
}

void Deck::setTempo(double pct) {
    tempo_ = pct;
    synced_ = false;  // the watchdog stops at its next tick
    enviarVelocidade();
    emit("tempo");
}

void Deck::applyTempo() {
    enviarVelocidade();
}

void Deck::setKeylock(bool on) {
    keylock_ = on;
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Cfg);
    c.keylock = on;
    send(std::move(c));
}

void Deck::setKeylockQualidade(KeylockQualidade q) {
    keylockQualidade_ = q;
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Cfg);
    c.keylockQualidade = q;
    send(std::move(c));
}

void Deck::setVinyl(bool on) {
    vinyl_ = on;
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Cfg);
    c.vinyl = on;
    send(std::move(c));
}

void Deck::setSlip(bool on) {
    slip_ = on;
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Cfg);
    c.slip = on;
    send(std::move(c));
}

void Deck::jogTouch(bool on, double rate) {
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Jog);
    c.touch = on;
    c.rate = rate;
    send(std::move(c));
}

void Deck::bend(double rate) {
    jogTouch(false, rate);
}

void Deck::jogMove(double rate) {
    jogTouch(true, rate);
}

void Deck::pararVigia() {
    if (watchdog_ != 0) clock_.cancel(watchdog_);
    watchdog_ = 0;
}

void Deck::syncTo(Deck& other) {
    if (!track_ || !track_->analyzed || !other.track_ || !other.track_->analyzed) return;
    // Without a tempo on either side there is nothing to match.
    if (track_->bpm <= 0 || other.bpm() <= 0) return;
    const double pct = (other.bpm() / track_->bpm - 1) * 100;
    if (std::fabs(pct) > range_) return;  // outside the fader's range; no half or double tempo
    tempo_ = pct;
    enviarVelocidade();
    synced_ = true;
    alinharFase(other, 0);
    pararVigia();
    // Right after a release the estimated position is still settling; the
    // watchdog corrects the first alignment and then holds the phase.
    watchdog_ = clock_.setInterval(kSyncWatchdogMs, [this, &other] {
        if (!synced_) {
            pararVigia();
            return;
        }
        if (!playing_ || !other.playing_) return;
        alinharFase(other, 5);
    });
    emit("tempo");
}

void Deck::alinharFase(Deck& other, double toleranciaMs) {
    if (!track_ || !other.track_) return;
    const double len = beatLen();
    const double theirs = other.beatIndex();
    const double phase = theirs - std::floor(theirs);
    const double mine = beatIndex();
    // The nearest beat position with the other deck's beat fraction: rounding to
    // a whole beat would lose the fraction, which decides whether kicks flam.
    const double target = std::floor(mine - phase + 0.5) + phase;
    const double here = livePos();
    const double delta = beatPos(target) - here;
    if (std::fabs(delta) >= len || std::fabs(delta) / track_->sr * 1000 <= toleranciaMs) return;
    pos_ = here + delta;
    posAt_ = ctx.currentTime();
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::JumpRel);
    c.delta = delta;
    c.play = playing_ ? PedidoDePlay::Play : PedidoDePlay::Pause;
    send(std::move(c));
    emit("transport");
}

}  // namespace zunda::engine
