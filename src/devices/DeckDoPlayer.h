#pragma once
// What the player panel needs of its deck, and nothing more: the operations
// its controls drive and the fields its lamps, jog and screen read. The engine's
// Deck is reached through an adapter; tests use a recording fake.
//
// Thread rules: UI thread only (the deck lives there).

#include <array>
#include <optional>
#include <span>

namespace zunda::devices {

// The parts of the deck's track the panel reads.
struct FaixaDoPlayer {
    double duration = 0;           // seconds
    double sr = 44100;             // sample rate of the decoded audio
    std::span<const float> picos;  // 16 columns per beat from the first beat; may be empty
};

// The deck's configuration message for the platter's stop and start times.
struct ConfigDoPrato {
    std::optional<double> brakeT;  // seconds
    std::optional<double> startT;  // seconds
};

class DeckDoPlayer {
public:
    virtual ~DeckDoPlayer() = default;

    // Transport and cue.
    virtual void togglePlay() = 0;
    virtual void cueDown() = 0;
    virtual void cueUp() = 0;
    virtual void hotCue(int i, bool shift) = 0;

    // Loops.
    virtual void loopInOuAjuste() = 0;
    virtual void loopOutOuAjuste() = 0;
    virtual void exitLoop() = 0;
    virtual void reloop() = 0;
    virtual void beatLoop(double beats) = 0;
    virtual void loopScale(double f) = 0;

    // Tempo, modes and sync.
    virtual void setTempo(double pct) = 0;
    virtual void setKeylock(bool on) = 0;
    virtual void setVinyl(bool on) = 0;
    virtual void setSlip(bool on) = 0;
    virtual void syncTo(DeckDoPlayer& outro) = 0;
    virtual void send(const ConfigDoPrato& cfg) = 0;
    // The two flags the panel writes directly.
    virtual void setQuantize(bool on) = 0;
    virtual void setMaster(bool on) = 0;

    // Platter.
    virtual void jogTouch(bool on, double rate) = 0;
    virtual void jogMove(double rate) = 0;
    virtual void bend(double rate) = 0;

    // Read access.
    virtual bool playing() const = 0;
    virtual bool cueHeld() const = 0;
    virtual double cuePoint() const = 0;
    virtual double livePos() const = 0;
    virtual std::optional<FaixaDoPlayer> track() const = 0;
    virtual bool keylock() const = 0;
    virtual bool quantize() const = 0;
    virtual bool slip() const = 0;
    virtual bool synced() const = 0;
    virtual bool isMaster() const = 0;
    virtual double tempo() const = 0;
    virtual bool loopActive() const = 0;
    virtual std::array<std::optional<double>, 8> hotCues() const = 0;
    virtual double bpm() const = 0;
    virtual double beatIndex() const = 0;
};

}  // namespace zunda::devices
