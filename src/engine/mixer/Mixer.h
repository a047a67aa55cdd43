#pragma once
// The engine's mixer, in the format of the DJM-900: channels (see Channel),
// the program bus, MASTER LEVEL, a limiter, the beat effect with its sends
// (CH SELECT), the cue bus and the headphone monitor mix.
//
//   channel outputs → sum ─┬──────────────→ masterGain → limiter ─┬→ masterAnalyser
//                          └→ send "master" ─┐   ↑                └→ monMaster → splitM → mML, mMR ─┐
//   channel outputs → send "ch1", "ch2"… ───→ fx ┘ (wet only)                                       ├→ merger → device
//   channel cues → cueSum → cueGain → monCue → splitC → mCL, mCR ───────────────────────────────────┘
//
// The channel sends leave after fader and crossfader: a closed channel does not
// reach the effect, while its pre-fader cue is still heard in the headphones.
// Buses are stereo; a mono source is heard on both sides.
//
// Every unit is a public member: a larger path (the DJM panel's) runs the same
// units in its own order; the render*() stages give the default flow in parts.
//
// Thread rules: construction, addChannel() and the set*() controls on the UI
// thread (they schedule approaches on the audio clock: 5 ms for faders and the
// crossfader, 10 ms for the rest); render() and the render*() stages and block
// readers on the audio thread only. Channels are added, never removed; one
// added while audio runs joins at the next quantum.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AnalyserNode.h"
#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/ChannelMerger.h"
#include "engine/ChannelSplitter.h"
#include "engine/DynamicsCompressor.h"
#include "engine/FonteDeSom.h"
#include "engine/Gain.h"
#include "engine/Repasse.h"
#include "engine/mixer/BeatFX.h"
#include "engine/mixer/Channel.h"

namespace zunda::engine {

class Mixer : public FonteDeSom {
public:
    explicit Mixer(AudioContext& ctx);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    AudioContext& ctx;
    std::vector<std::unique_ptr<Channel>> channels;  // in the order added (UI thread's list)
    Gain sum;                                        // program bus
    Gain masterGain;                                 // MASTER LEVEL
    DynamicsCompressor limiter;
    Gain cueSum;                  // cue bus
    Gain cueGain;                 // headphone cue level
    AnalyserNode masterAnalyser;  // after the limiter
    BeatFX fx;
    std::string fxSel = "master";
    std::map<std::string, Gain*> fxSends;  // "master", "ch1", "ch2"…
    Gain monMaster, monCue;
    ChannelSplitter splitM, splitC;
    Gain mML, mMR, mCL, mCR;  // master and cue, left and right, into the monitor mix
    ChannelMerger merger;     // the monitor output
    std::string monitor = "master";
    double xfader = 0.5;
    std::string xCurve = "mix";
    double masterLevel = 0.8;

    // UI thread. A channel fed by `deck` (only its `out` is used), its sends
    // registered as "ch" + (idx + 1); the crossfader is applied again.
    template <typename Source>
    Channel& addChannel(Source& deck, int idx) {
        return addChannel(FonteDoCanal::of(deck), idx);
    }
    Channel& addChannel(FonteDoCanal deck, int idx);

    // UI thread. CH SELECT: only the chosen source feeds the effect; an unknown key is ignored.
    void setFxChannel(const std::string& sel);
    void setXfader(double v);
    void setXCurve(const std::string& c);
    void setMasterLevel(double v);
    void setCueLevel(double v);
    // CUE MIX: 0 only cue, 1 only master; ignored in split mode.
    void setCueMix(double v);
    // "master", "cue", or split (any other value: cue left, master right).
    void setMonitor(const std::string& mode);

    // Audio thread: the default flow; the monitor mix goes to the device (`master`).
    void render(const Quantum& q, BlocoDeAudio& master, BlocoDeAudio& fone) noexcept override;

    // Audio thread, the default flow in stages:
    // every channel, summed into the program, cue and effect inputs;
    void renderChannels(const Quantum& q) noexcept;
    // program bus, effect, master level, limiter;
    const BlocoDeAudio& renderMaster() noexcept;
    // the headphone monitor mix of a limited master and what enters the cue bus
    // (a path of its own passes its blocks; the default flow passes its own).
    const BlocoDeAudio& renderMonitor(const BlocoDeAudio& limited, const BlocoDeAudio& cueIn) noexcept;

    // Audio thread: the blocks of the last quantum.
    const BlocoDeAudio& programInput() const noexcept { return sumIn_; }
    const BlocoDeAudio& cueInput() const noexcept { return cueIn_; }
    const BlocoDeAudio& programBlock() const noexcept { return sum_; }
    const BlocoDeAudio& fxInputBlock() const noexcept { return fxIn_; }
    const BlocoDeAudio& fxOutputBlock() const noexcept { return fxOut_; }
    const BlocoDeAudio& masterLevelBlock() const noexcept { return level_; }
    const BlocoDeAudio& limitedBlock() const noexcept { return limited_; }
    const BlocoDeAudio& cueBlock() const noexcept { return cue_; }
    const BlocoDeAudio& monitorBlock() const noexcept { return monitorOut_; }

private:
    using ChannelList = std::vector<Channel*>;
    void applyCrossfader();
    bool splitMode() const noexcept { return monitor != "master" && monitor != "cue"; }

    Gain masterSend_;            // fxSends["master"]
    Repasse<ChannelList> live_;  // the audio thread's list of channels
    BlocoDeAudio sumIn_, cueIn_, fxIn_, fxOut_;
    BlocoDeAudio sum_, send_, pre_, level_, limited_, cue_;
    BlocoDeAudio t1_, t2_, left_, right_, mixL_, mixR_, monitorOut_;
};

}  // namespace zunda::engine
