#include "engine/mixer/BeatFX.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/FecharLaco.h"
#include "engine/mixer/LeisDoMixer.h"

namespace zunda::engine {

namespace {

constexpr double kMaxEchoSeconds = 3.9;
constexpr double kShortestSweep = 0.05;  // the flanger sweeps at most 20 times a second
constexpr double kReverbSeconds = 2.4;

}  // namespace

BeatFX::BeatFX(AudioContext& context)
    : ctx(context),
      input(context, 1.0f),
      output(context, 0.0f),
      delay(context, 4.0),
      fb(context, 0.35f),
      tone(context, Biquad::Type::Lowpass),
      conv(context),
      flangeDelay(context, 0.05),
      lfo(context, Oscillator::Type::Sine, 0.25f),
      lfoGain(context, 0.0025f),
      flangeFb(context, 0.6f) {
    const double now = ctx.currentTime();
    tone.frequency.setValueAtTime(6000, now);
    flangeDelay.delayTime.setValueAtTime(0.004f, now);
    flangeDelay.delayTime.connect(&lfoMod_);
    conv.setBuffer(makeReverb(ctx, kReverbSeconds));
    lfo.start(now);
    x_.clear(2);
    wet_.clear(2);
    lfoRaw_.clear(1);
    lfoMod_.clear(1);
    rebuild();
}

std::shared_ptr<AudioBuffer> BeatFX::makeReverb(const AudioContext& context, double seconds) {
    const double frames = context.sampleRate() * seconds;
    const auto len = frames > 0 ? static_cast<std::size_t>(frames) : 0;
    auto ir = std::make_shared<AudioBuffer>(2, len, context.sampleRate());
    std::mt19937 gerador{std::random_device{}()};
    std::uniform_real_distribution<float> ruido(-1.0f, 1.0f);
    for (auto& canal : ir->channels)
        for (std::size_t i = 0; i < len; ++i)
            canal[i] = ruido(gerador) *
                       static_cast<float>(std::pow(1.0 - static_cast<double>(i) / static_cast<double>(len), 2.6));
    return ir;
}

BeatFX::Path BeatFX::pathOf(std::string_view t) noexcept {
    if (t == "echo") return Path::Echo;
    if (t == "delay") return Path::Delay;
    if (t == "reverb") return Path::Reverb;
    if (t == "flanger") return Path::Flanger;
    return Path::None;
}

// ---- UI thread ---------------------------------------------------------------

void BeatFX::setType(const std::string& t) {
    type = t;
    rebuild();
}

void BeatFX::setBpm(double b) {
    if (!(b > 0) || !std::isfinite(b)) return;
    bpm = b;
    applyTime();
}

void BeatFX::setBeats(double b) {
    if (!std::isfinite(b)) return;
    beats = b;
    applyTime();
}

void BeatFX::setDepth(double d) {
    if (std::isnan(d)) return;
    depth = std::clamp(d, 0.0, 1.0);
    if (on) output.gain.setTargetAtTime(static_cast<float>(depth), ctx.currentTime(), kTcEfeitoMixer);
    applyTime();
}

void BeatFX::setOn(bool enabled) {
    on = enabled;
    output.gain.setTargetAtTime(on ? static_cast<float>(depth) : 0.0f, ctx.currentTime(), kTcEfeitoMixer);
}

void BeatFX::rebuild() {
    Comando c;
    c.apply = &BeatFX::aplicarReconstrucao;
    c.target = this;
    c.i = static_cast<std::int64_t>(pathOf(type));
    ctx.post(c);
    applyTime();
}

void BeatFX::applyTime() {
    const double t = 60.0 / bpm * beats;
    const double now = ctx.currentTime();
    delay.delayTime.setTargetAtTime(static_cast<float>(std::min(kMaxEchoSeconds, t)), now, kTcEfeitoMixer);
    lfo.frequency.setTargetAtTime(static_cast<float>(1.0 / std::max(kShortestSweep, t)), now, kTcEfeitoMixer);
    fb.gain.setTargetAtTime(static_cast<float>(0.2 + depth * 0.55), now, kTcEfeitoMixer);
}

// ---- audio thread --------------------------------------------------------------

void BeatFX::aplicarReconstrucao(const Comando& c) noexcept {
    auto* fx = static_cast<BeatFX*>(c.target);
    fx->path_ = static_cast<Path>(c.i);
    // The old effect's tail is cut: nothing stored may sound again later.
    if (!fx->delay.drained()) fx->delay.clear();
    if (!fx->flangeDelay.drained()) fx->flangeDelay.clear();
    fx->tone.reset();
    fx->toneIdle_ = true;
    fx->conv.reset();
    fx->lfoMod_.clear(1);
}

void BeatFX::toneClocks() noexcept {
    tone.frequency.render();
    tone.Q.render();
    tone.gain.render();
    tone.detune.render();
}

void BeatFX::flangerClocks() noexcept {
    lfo.frequency.render();
    lfo.detune.render();
    lfoGain.gain.render();
    flangeDelay.delayTime.render();
    flangeFb.gain.render();
}

void BeatFX::keepClocks(Path live) noexcept {
    if (live != Path::Echo && live != Path::Delay) {
        delay.delayTime.render();
        fb.gain.render();
        toneClocks();
    }
    if (live != Path::Flanger) flangerClocks();
}

void BeatFX::renderEcho(bool feedback) noexcept {
    delay.begin();
    fb.gain.render();
    if (x_.silent && delay.drained()) {
        // Nothing in, nothing left in the loop.
        toneClocks();
        if (!toneIdle_) tone.reset();
        toneIdle_ = true;
        wet_.clear(2);
        return;
    }
    toneIdle_ = false;
    tone.prepare();
    fecharLaco(delay, x_, wet_, feedback ? &fb.gain : nullptr,
               [this](int c, int i, float d) noexcept { return tone.tick(c, i, d); });
}

void BeatFX::renderFlanger() noexcept {
    if (x_.silent && flangeDelay.drained()) {
        lfoMod_.clear(1);
        flangerClocks();
        wet_.clear(2);
        return;
    }
    lfo.process(lfoRaw_);
    lfoGain.process(lfoRaw_, lfoMod_);
    flangeDelay.begin();  // its time now carries the sweep
    flangeFb.gain.render();
    fecharLaco(flangeDelay, x_, wet_, &flangeFb.gain, [](int, int, float d) noexcept { return d; });
}

void BeatFX::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    input.process(in, x_);
    // The effect is stereo throughout; a mono input feeds both sides.
    if (x_.channels == 1) {
        std::copy(x_.data[0], x_.data[0] + kQuantumFrames, x_.data[1]);
        x_.channels = 2;
    }
    const Path live = path_;
    switch (live) {
        case Path::Echo:
            renderEcho(true);
            break;
        case Path::Delay:
            renderEcho(false);
            break;
        case Path::Reverb:
            conv.process(x_, wet_);
            break;
        case Path::Flanger:
            renderFlanger();
            break;
        case Path::None:
            wet_.clear(2);
            break;
    }
    keepClocks(live);
    output.process(wet_, out);
}

}  // namespace zunda::engine
