#pragma once
// The engine's Deck as the controller actions see it: each operation passes
// straight through; SYNC goes to the other deck of the pair.
//
// Thread rules: UI thread only, like the Deck.

#include "controller/Alvos.h"
#include "engine/deck/Deck.h"

namespace zunda::controller {

class DeckDoMotor final : public DeckControlavel {
public:
    // Both decks must outlive the adapter.
    DeckDoMotor(engine::Deck& deck, engine::Deck& outro) : deck_(deck), outro_(outro) {}

    void togglePlay() override { deck_.togglePlay(); }
    void cueDown() override { deck_.cueDown(); }
    void cueUp() override { deck_.cueUp(); }
    void syncToOutro() override { deck_.syncTo(outro_); }
    double tempo() const override { return deck_.tempo(); }
    void jogTouch(bool on, double rate) override { deck_.jogTouch(on, rate); }
    void jogMove(double rate) override { deck_.jogMove(rate); }
    void bend(double rate) override { deck_.bend(rate); }
    bool temFaixa() const override { return deck_.track() != nullptr; }
    double sampleRate() const override { return deck_.track() ? deck_.track()->sr : 0; }
    double livePos() const override { return deck_.livePos(); }
    bool playing() const override { return deck_.playing(); }
    void jump(double pos, bool play) override { deck_.jump(pos, play); }
    void loopInOuAjuste() override { deck_.loopInOuAjuste(); }
    void loopOutOuAjuste() override { deck_.loopOutOuAjuste(); }
    bool loopActive() const override { return deck_.loop().active; }
    void exitLoop() override { deck_.exitLoop(); }
    void reloop() override { deck_.reloop(); }
    void hotCue(int slot, bool shift) override { deck_.hotCue(slot, shift); }
    void beatLoop(double beats) override { deck_.beatLoop(beats); }

private:
    engine::Deck& deck_;
    engine::Deck& outro_;
};

}  // namespace zunda::controller
