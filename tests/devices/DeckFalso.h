#pragma once
// A recording deck for the player's tests: each call is logged as a line
// ("setTempo -10.00"), and the readable fields are plain members the test sets.

#include <cstdio>
#include <string>
#include <vector>

#include "devices/DeckDoPlayer.h"

namespace zunda::devices::teste {

class DeckFalso : public DeckDoPlayer {
public:
    std::vector<std::string> chamadas;

    // Fields the panel reads.
    bool playing_ = false;
    bool cueHeld_ = false;
    double cuePoint_ = 0;
    double livePos_ = 0;
    std::optional<FaixaDoPlayer> track_;
    bool keylock_ = false;
    bool quantize_ = true;
    bool slip_ = false;
    bool synced_ = false;
    bool isMaster_ = false;
    double tempo_ = 0;
    bool loopActive_ = false;
    std::array<std::optional<double>, 8> hotCues_{};
    double bpm_ = 0;
    double beatIndex_ = 0;
    double tempoDoSync_ = 0;    // what syncTo sets
    bool recusarSync_ = false;  // syncTo leaves the deck unsynced (no grid)

    void togglePlay() override { log("togglePlay"); }
    void cueDown() override { log("cueDown"); }
    void cueUp() override { log("cueUp"); }
    void hotCue(int i, bool shift) override {
        log("hotCue " + std::to_string(i) + (shift ? " shift" : ""));
        if (shift) hotCues_[i].reset();
    }
    void loopInOuAjuste() override { log("loopInOuAjuste"); }
    void loopOutOuAjuste() override { log("loopOutOuAjuste"); }
    void exitLoop() override {
        log("exitLoop");
        loopActive_ = false;
    }
    void reloop() override {
        log("reloop");
        loopActive_ = true;
    }
    void beatLoop(double beats) override { log("beatLoop " + num(beats, 0)); }
    void loopScale(double f) override { log("loopScale " + num(f, 1)); }
    void setTempo(double pct) override {
        log("setTempo " + num(pct, 2));
        tempo_ = pct;
        synced_ = false;
    }
    void setKeylock(bool on) override {
        log(std::string("setKeylock ") + (on ? "1" : "0"));
        keylock_ = on;
    }
    void setVinyl(bool on) override { log(std::string("setVinyl ") + (on ? "1" : "0")); }
    void setSlip(bool on) override {
        log(std::string("setSlip ") + (on ? "1" : "0"));
        slip_ = on;
    }
    void syncTo(DeckDoPlayer&) override {
        log("syncTo");
        if (recusarSync_) return;
        tempo_ = tempoDoSync_;
        synced_ = true;
    }
    void send(const ConfigDoPrato& cfg) override {
        if (cfg.brakeT) log("cfg brakeT " + num(*cfg.brakeT, 3));
        if (cfg.startT) log("cfg startT " + num(*cfg.startT, 3));
    }
    void setQuantize(bool on) override {
        log(std::string("quantize ") + (on ? "1" : "0"));
        quantize_ = on;
    }
    void setMaster(bool on) override {
        log(std::string("isMaster ") + (on ? "1" : "0"));
        isMaster_ = on;
    }
    void jogTouch(bool on, double rate) override { log(std::string("jogTouch ") + (on ? "1 " : "0 ") + num(rate, 2)); }
    void jogMove(double rate) override { log("jogMove " + num(rate, 2)); }
    void bend(double rate) override { log("bend " + num(rate, 2)); }

    bool playing() const override { return playing_; }
    bool cueHeld() const override { return cueHeld_; }
    double cuePoint() const override { return cuePoint_; }
    double livePos() const override { return livePos_; }
    std::optional<FaixaDoPlayer> track() const override { return track_; }
    bool keylock() const override { return keylock_; }
    bool quantize() const override { return quantize_; }
    bool slip() const override { return slip_; }
    bool synced() const override { return synced_; }
    bool isMaster() const override { return isMaster_; }
    double tempo() const override { return tempo_; }
    bool loopActive() const override { return loopActive_; }
    std::array<std::optional<double>, 8> hotCues() const override { return hotCues_; }
    double bpm() const override { return bpm_; }
    double beatIndex() const override { return beatIndex_; }

    // The calls since the last look, then forgets them.
    std::vector<std::string> tomar() {
        auto c = std::move(chamadas);
        chamadas.clear();
        return c;
    }

    static std::string num(double v, int casas) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", casas, v);
        std::string s = buf;
        if (s.rfind("-0", 0) == 0 && std::stod(s) == 0) s.erase(0, 1);  // "-0.00" reads as "0.00"
        return s;
    }

private:
    void log(std::string s) { chamadas.push_back(std::move(s)); }
};

}  // namespace zunda::devices::teste
