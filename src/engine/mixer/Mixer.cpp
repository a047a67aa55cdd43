#include "engine/mixer/Mixer.h"

#include <algorithm>

#include "engine/mixer/LeisDoMixer.h"

namespace zunda::engine {

Mixer::Mixer(AudioContext& context)
    : ctx(context),
      sum(context, 1.0f),
      masterGain(context, static_cast<float>(ganhoDoMaster(0.8))),
      limiter(context),
      cueSum(context, 1.0f),
      cueGain(context, 0.8f),
      masterAnalyser(context, 1024),
      fx(context),
      monMaster(context, 1.0f),
      monCue(context, 1.0f),
      mML(context, 1.0f),
      mMR(context, 1.0f),
      mCL(context, 0.0f),
      mCR(context, 0.0f),
      masterSend_(context, 1.0f) {
    const double now = ctx.currentTime();
    limiter.threshold.setValueAtTime(-1.5f, now);
    limiter.knee.setValueAtTime(0.0f, now);
    limiter.ratio.setValueAtTime(20.0f, now);
    limiter.attack.setValueAtTime(0.002f, now);
    limiter.release.setValueAtTime(0.12f, now);
    fxSends["master"] = &masterSend_;
    live_.set(std::make_unique<ChannelList>());
}

Mixer::~Mixer() = default;

// ---- UI thread -------------------------------------------------------------------

Channel& Mixer::addChannel(FonteDoCanal deck, int idx) {
    auto channel = std::make_unique<Channel>(ctx, deck, idx);
    Channel& ch = *channel;
    // A new channel starts where the crossfader already is, without a glide.
    ch.xf.gain.setValueAtTime(static_cast<float>(ganhoDoLado(ladosDoCrossfader(xfader, xCurve), ch.xfAssign)),
                              ctx.currentTime());
    channels.push_back(std::move(channel));
    fxSends["ch" + std::to_string(idx + 1)] = &ch.fxSend;
    auto list = std::make_unique<ChannelList>();
    for (const auto& c : channels)
        list->push_back(c.get());
    live_.set(std::move(list));
    applyCrossfader();
    return ch;
}

void Mixer::applyCrossfader() {
    const LadosDoCrossfader g = ladosDoCrossfader(xfader, xCurve);
    const double now = ctx.currentTime();
    for (const auto& ch : channels)
        ch->xf.gain.setTargetAtTime(static_cast<float>(ganhoDoLado(g, ch->xfAssign)), now, kTcFaderMixer);
}

void Mixer::setFxChannel(const std::string& sel) {
    if (!fxSends.contains(sel)) return;
    fxSel = sel;
    const double now = ctx.currentTime();
    for (auto& [key, send] : fxSends)
        send->gain.setTargetAtTime(key == sel ? 1.0f : 0.0f, now, kTcControleMixer);
}

void Mixer::setXfader(double v) {
    xfader = v;
    applyCrossfader();
}

void Mixer::setXCurve(const std::string& c) {
    xCurve = c;
    applyCrossfader();
}

void Mixer::setMasterLevel(double v) {
    masterLevel = v;
    masterGain.gain.setTargetAtTime(static_cast<float>(ganhoDoMaster(v)), ctx.currentTime(), kTcControleMixer);
}

void Mixer::setCueLevel(double v) {
    cueGain.gain.setTargetAtTime(static_cast<float>(v), ctx.currentTime(), kTcControleMixer);
}

void Mixer::setCueMix(double v) {
    if (splitMode()) return;
    const auto m = static_cast<float>(std::clamp(v, 0.0, 1.0));
    const double now = ctx.currentTime();
    mML.gain.setTargetAtTime(m, now, kTcControleMixer);
    mMR.gain.setTargetAtTime(m, now, kTcControleMixer);
    mCL.gain.setTargetAtTime(1 - m, now, kTcControleMixer);
    mCR.gain.setTargetAtTime(1 - m, now, kTcControleMixer);
}

void Mixer::setMonitor(const std::string& mode) {
    monitor = mode;
    // Left: master or cue; right: master or cue. Split puts the cue left, the master right.
    float ml = 0, mr = 1, cl = 1, cr = 0;
    if (mode == "master") {
        ml = 1, mr = 1, cl = 0, cr = 0;
    } else if (mode == "cue") {
        ml = 0, mr = 0, cl = 1, cr = 1;
    }
    const double now = ctx.currentTime();
    mML.gain.setTargetAtTime(ml, now, kTcControleMixer);
    mMR.gain.setTargetAtTime(mr, now, kTcControleMixer);
    mCL.gain.setTargetAtTime(cl, now, kTcControleMixer);
    mCR.gain.setTargetAtTime(cr, now, kTcControleMixer);
}

// ---- audio thread ------------------------------------------------------------------

void Mixer::renderChannels(const Quantum& q) noexcept {
    sumIn_.clear(2);
    cueIn_.clear(2);
    fxIn_.clear(2);
    if (const ChannelList* list = live_.acquire()) {
        for (Channel* ch : *list) {
            ch->render(q);
            sumIn_.mixFrom(ch->outputBlock());
            cueIn_.mixFrom(ch->cueBlock());
            ch->fxSend.process(ch->outputBlock(), send_);
            fxIn_.mixFrom(send_);
        }
    }
}

const BlocoDeAudio& Mixer::renderMaster() noexcept {
    sum.process(sumIn_, sum_);
    masterSend_.process(sum_, send_);
    fxIn_.mixFrom(send_);
    fx.process(fxIn_, fxOut_);
    // The effect returns into the master; the dry program keeps its path.
    pre_.copyFrom(sum_);
    pre_.mixFrom(fxOut_);
    masterGain.process(pre_, level_);
    limiter.process(level_, limited_);
    masterAnalyser.process(limited_);
    return limited_;
}

const BlocoDeAudio& Mixer::renderMonitor(const BlocoDeAudio& limited, const BlocoDeAudio& cueIn) noexcept {
    monMaster.process(limited, t1_);
    splitM.process(t1_, left_, right_);
    mML.process(left_, mixL_);
    mMR.process(right_, mixR_);

    cueSum.process(cueIn, cue_);
    cueGain.process(cue_, t1_);
    monCue.process(t1_, t2_);
    splitC.process(t2_, left_, right_);
    mCL.process(left_, t1_);
    mixL_.mixFrom(t1_);
    mCR.process(right_, t1_);
    mixR_.mixFrom(t1_);

    merger.process(mixL_, mixR_, monitorOut_);
    return monitorOut_;
}

void Mixer::render(const Quantum& q, BlocoDeAudio& master, BlocoDeAudio& fone) noexcept {
    (void)fone;  // the headphone bus is fed by whoever routes this mixer's monitor mix there
    renderChannels(q);
    renderMaster();
    master.mixFrom(renderMonitor(limited_, cueIn_));
}

}  // namespace zunda::engine
