#pragma once
// The engine's Deck seen as the player panel's deck: each operation passes
// straight through, the VINYL SPEED ADJUST times travel as the deck's `cfg`
// command, and the two flags the panel owns are written into the deck's fields.
//
// Thread rules: UI thread only, like the Deck.

#include "devices/DeckDoPlayer.h"
#include "engine/deck/Deck.h"

namespace zunda::devices {

class AdaptadorDeDeck final : public DeckDoPlayer {
public:
    explicit AdaptadorDeDeck(engine::Deck& deck) : deck_(deck) {}
    engine::Deck& deck() { return deck_; }

    void togglePlay() override { deck_.togglePlay(); }
    void cueDown() override { deck_.cueDown(); }
    void cueUp() override { deck_.cueUp(); }
    void hotCue(int i, bool shift) override { deck_.hotCue(i, shift); }
    void loopInOuAjuste() override { deck_.loopInOuAjuste(); }
    void loopOutOuAjuste() override { deck_.loopOutOuAjuste(); }
    void exitLoop() override { deck_.exitLoop(); }
    void reloop() override { deck_.reloop(); }
    void beatLoop(double beats) override { deck_.beatLoop(beats); }
    void loopScale(double f) override { deck_.loopScale(f); }
    void setTempo(double pct) override { deck_.setTempo(pct); }
    void setKeylock(bool on) override { deck_.setKeylock(on); }
    void setVinyl(bool on) override { deck_.setVinyl(on); }
    void setSlip(bool on) override { deck_.setSlip(on); }
    // BEAT SYNC needs the other deck's engine side; another kind of deck is ignored.
    void syncTo(DeckDoPlayer& outro) override;
    void send(const ConfigDoPrato& cfg) override;
    void setQuantize(bool on) override { deck_.setQuantize(on); }
    void setMaster(bool on) override { deck_.setMaster(on); }
    void jogTouch(bool on, double rate) override { deck_.jogTouch(on, rate); }
    void jogMove(double rate) override { deck_.jogMove(rate); }
    void bend(double rate) override { deck_.bend(rate); }

    bool playing() const override { return deck_.playing(); }
    bool cueHeld() const override { return deck_.cueHeld(); }
    double cuePoint() const override { return deck_.cuePoint(); }
    double livePos() const override { return deck_.livePos(); }
    // The peaks stay valid until the deck's track changes.
    std::optional<FaixaDoPlayer> track() const override;
    bool keylock() const override { return deck_.keylock(); }
    bool quantize() const override { return deck_.quantize(); }
    bool slip() const override { return deck_.slip(); }
    bool synced() const override { return deck_.synced(); }
    bool isMaster() const override { return deck_.isMaster(); }
    double tempo() const override { return deck_.tempo(); }
    bool loopActive() const override { return deck_.loop().active; }
    std::array<std::optional<double>, 8> hotCues() const override { return deck_.hotCues(); }
    double bpm() const override { return deck_.bpm(); }
    double beatIndex() const override { return deck_.beatIndex(); }

private:
    engine::Deck& deck_;
};

}  // namespace zunda::devices
