#include "engine/mixer/Channel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/mixer/LeisDoMixer.h"

namespace zunda::engine {

namespace {
constexpr BlocoDeAudio kSilencio{};  // zeros, silent
}  // namespace

const BlocoDeAudio& FonteDoCanal::render(const Quantum& q) const noexcept {
    return pull ? pull(object, q) : kSilencio;
}

Channel::Channel(AudioContext& ctx, FonteDoCanal source, int index)
    : input(ctx, static_cast<float>(ganhoDoTrim(0.7))),
      low(ctx, Biquad::Type::Lowshelf),
      mid(ctx, Biquad::Type::Peaking),
      high(ctx, Biquad::Type::Highshelf),
      cLow(ctx, Biquad::Type::Lowpass),
      cHigh(ctx, Biquad::Type::Highpass),
      fader(ctx, static_cast<float>(ganhoDoFader(0.85))),
      xf(ctx, 1.0f),
      output(ctx, 1.0f),
      cueSend(ctx, 0.0f),
      analyser(ctx, 512),
      fxSend(ctx, 0.0f),
      xfAssign(index == 0 ? "a" : "b"),
      deck(source),
      idx(index),
      ctx_(ctx) {
    const double now = ctx.currentTime();
    low.frequency.setValueAtTime(200, now);
    mid.frequency.setValueAtTime(1000, now);
    mid.Q.setValueAtTime(0.8f, now);
    high.frequency.setValueAtTime(4000, now);
    cLow.frequency.setValueAtTime(22050, now);
    cHigh.frequency.setValueAtTime(20, now);
    // Both COLOR filters keep Q 1 (their default) until the first setColor.
}

void Channel::setTrim(double v) {
    input.gain.setTargetAtTime(static_cast<float>(ganhoDoTrim(v)), ctx_.currentTime(), kTcControleMixer);
}

void Channel::setFader(double v) {
    fader.gain.setTargetAtTime(static_cast<float>(ganhoDoFader(v)), ctx_.currentTime(), kTcFaderMixer);
}

void Channel::setEQ(const std::string& band, double v) {
    Biquad* f = band == "low" ? &low : band == "mid" ? &mid : band == "high" ? &high : nullptr;
    if (!f) return;
    f->gain.setTargetAtTime(static_cast<float>(eqEmDb(v)), ctx_.currentTime(), kTcControleMixer);
}

void Channel::setColor(double v) {
    const AjusteDeCor s = ajusteDeCor(v);
    const double now = ctx_.currentTime();
    cLow.frequency.setTargetAtTime(static_cast<float>(s.lowpassHz), now, kTcControleMixer);
    cLow.Q.setTargetAtTime(static_cast<float>(s.lowpassQ), now, kTcControleMixer);
    cHigh.frequency.setTargetAtTime(static_cast<float>(s.highpassHz), now, kTcControleMixer);
    cHigh.Q.setTargetAtTime(static_cast<float>(s.highpassQ), now, kTcControleMixer);
}

void Channel::setCue(bool on) {
    cue = on;
    cueSend.gain.setTargetAtTime(on ? 1.0f : 0.0f, ctx_.currentTime(), kTcControleMixer);
}

double Channel::level() const noexcept {
    std::uint8_t bytes[512];
    analyser.getByteTimeDomainData(bytes, 512);
    int peak = 0;
    for (std::uint8_t b : bytes)
        peak = std::max(peak, std::abs(static_cast<int>(b) - 128));
    return peak / 128.0;
}

const BlocoDeAudio& Channel::renderEq(const BlocoDeAudio& in) noexcept {
    input.process(in, a_);
    low.process(a_, b_);
    mid.process(b_, a_);
    high.process(a_, eq_);
    return eq_;
}

const BlocoDeAudio& Channel::renderColor(const BlocoDeAudio& in) noexcept {
    cLow.process(in, a_);
    cHigh.process(a_, color_);
    analyser.process(color_);
    cueSend.process(color_, cue_);
    return color_;
}

const BlocoDeAudio& Channel::renderFader() noexcept {
    fader.process(color_, a_);
    xf.process(a_, b_);
    output.process(b_, out_);
    return out_;
}

void Channel::render(const Quantum& q) noexcept {
    renderColor(renderEq(deck.render(q)));
    renderFader();
}

}  // namespace zunda::engine
