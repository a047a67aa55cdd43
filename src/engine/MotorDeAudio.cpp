/*
 * Renders whole quanta and deals them out to a device that may ask for any number of frames.
 * renderizarAudio() calls renderQuantum() whenever the stored quantum is used up, then lays the
 * frames out by the routing mode. A new source travels as a command through the context, so
 * source_ changes only on the audio side, while inUse_ reports the change back.
 */
#include "engine/MotorDeAudio.h"

#include <algorithm>
#include <cstring>

#include "engine/TempoReal.h"

namespace zunda::engine {

MotorDeAudio::MotorDeAudio(AudioContext& ctx) noexcept : master(ctx, 1.0f), fone(ctx, 1.0f), ctx_(ctx) {
    masterBlock_.clear(2);
    foneBlock_.clear(2);
}

void MotorDeAudio::usarFonte(FonteDeSom* source) noexcept {
    ctx_.post(command(&MotorDeAudio::aplicarFonte, this, 0, 0, 0, 0, source));
}

void MotorDeAudio::aplicarFonte(const Comando& c) noexcept {
    auto* e = static_cast<MotorDeAudio*>(c.target);
    e->source_ = static_cast<FonteDeSom*>(c.pointer);
    // The release store pairs with the acquire load in sourceInUse(): once a caller sees the new
    // pointer there, source_ has already been switched.
    e->inUse_.store(e->source_, std::memory_order_release);
}

void MotorDeAudio::renderQuantum(BlocoDeAudio& masterOut, BlocoDeAudio& foneOut) noexcept {
    EscopoDeTempoReal realtime;
    // Comes before source_ is read, so a source change drained here takes effect in this same
    // quantum.
    ctx_.beginQuantum();
    masterOut.clear(2);
    foneOut.clear(2);
    if (source_) {
        const Quantum q{ctx_.quantumFrame(), ctx_.quantumTime(), ctx_.sampleRate()};
        source_->render(q, masterOut, foneOut);
    }
    master.process(masterOut, masterOut);
    fone.process(foneOut, foneOut);
    // Taken after the gain stage, so the copy includes the master gain but not the routing.
    if (platform::CopiaDoMaster* tap = tap_.load(std::memory_order_acquire)) {
        const float* right = masterOut.channels > 1 ? masterOut.data[1] : masterOut.data[0];
        tap->capturarAudio(masterOut.data[0], right, kQuantumFrames);
    }
    ctx_.endQuantum();
}

void MotorDeAudio::renderizarAudio(float* interleaved, int frames, int channels) noexcept {
    if (channels < 1 || frames <= 0) return;
    EscopoDeTempoReal realtime;
    while (frames > 0) {
        // fifoRead_ starts at kQuantumFrames, so the first call renders. Example: a request for
        // 200 frames takes 128 and then 72 of a second quantum; the next call starts with the 56
        // left over.
        if (fifoRead_ == kQuantumFrames) {
            renderQuantum(masterBlock_, foneBlock_);
            fifoRead_ = 0;
        }
        const int n = std::min(frames, kQuantumFrames - fifoRead_);
        const BlocoDeAudio& m = masterBlock_;
        const BlocoDeAudio& f = foneBlock_;
        const float* ml = m.data[0] + fifoRead_;
        const float* mr = (m.channels > 1 ? m.data[1] : m.data[0]) + fifoRead_;
        const float* fl = f.data[0] + fifoRead_;
        const float* fr = (f.channels > 1 ? f.data[1] : f.data[0]) + fifoRead_;
        // Read again for each chunk, so a mode change can take effect in the middle of a device
        // request.
        const int modo = routing();
        const bool four = channels >= 4 && modo == 4;
        if (channels == 1) {
            for (int i = 0; i < n; ++i)
                interleaved[i] = 0.5f * (ml[i] + mr[i]);
        } else {
            // Clears all channels first, so outputs the mode does not use stay silent.
            std::memset(interleaved, 0,
                        sizeof(float) * static_cast<std::size_t>(n) * static_cast<std::size_t>(channels));
            for (int i = 0; i < n; ++i) {
                float* frame = interleaved + static_cast<std::ptrdiff_t>(i) * channels;
                if (modo == kDividido) {
                    // Averaging the two sides keeps the mono sum within the larger side's peak.
                    frame[0] = 0.5f * (ml[i] + mr[i]);
                    frame[1] = 0.5f * (fl[i] + fr[i]);
                    continue;
                }
                frame[0] = ml[i];
                frame[1] = mr[i];
                if (four) {
                    frame[2] = fl[i];
                    frame[3] = fr[i];
                }
            }
        }
        interleaved += static_cast<std::ptrdiff_t>(n) * channels;
        fifoRead_ += n;
        frames -= n;
    }
}

}  // namespace zunda::engine
