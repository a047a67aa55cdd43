#pragma once
// A sound card through RtAudio (ALSA, then PulseAudio; JACK or another when
// asked for, in the options or with ZUNDA_AUDIO_API=jack). The system's default
// output device is used, as a browser would; it is opened with 4 channels when
// it is a real card with at least 4 outputs (a controller's built-in card),
// else with 2. The period asked for (64 to 1024 frames; ZUNDA_AUDIO_PERIODO
// when the options leave the default) is what RtAudio is asked; the device
// may give another. Late buffers (xruns) that the interface reports are
// counted, and the longest render is timed (the steady clock is read without
// a system call). Starting renders a few periods unheard, and locks the
// process's memory where the limit allows, so the first callbacks are not
// slowed by page faults.
//
// Thread rules: UI thread; the callback runs on RtAudio's thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/DispositivoDeAudio.h"

class RtAudio;

namespace zunda::platform {

class DispositivoRtAudio final : public DispositivoDeAudio {
public:
    // Opens the default output at `sampleRate`; nullptr and `erro` when there
    // is no usable device.
    static std::unique_ptr<DispositivoRtAudio> abrir(double sampleRate, std::string& erro,
                                                     const OpcoesDaPlaca& opcoes = {});
    // The rate the chosen output runs at or prefers: a JACK server's own
    // rate, else the device's preferred rate, else 48000 or 44100 as it
    // allows. 0 when no output answers.
    static double taxaPreferida(const OpcoesDaPlaca& opcoes = {});
    ~DispositivoRtAudio() override;

    bool start(ChamadaDeAudio& callback) override;
    void stop() override;
    int channels() const override { return channels_; }
    double sampleRate() const override { return sampleRate_; }
    int bufferFrames() const override { return static_cast<int>(bufferFrames_); }
    std::string name() const override { return name_; }
    std::string erro() const override { return erro_; }
    bool contaFalhas() const override { return true; }
    std::uint64_t falhas() const override { return falhas_.load(std::memory_order_relaxed); }
    std::uint64_t maiorRenderNs() const override { return maiorRenderNs_.load(std::memory_order_relaxed); }

private:
    DispositivoRtAudio() = default;
    static int callback(void* output, void* input, unsigned int frames, double time, unsigned int status, void* self);

    std::unique_ptr<RtAudio> rt_;
    ChamadaDeAudio* callback_ = nullptr;
    int channels_ = 2;
    double sampleRate_ = 44100;
    unsigned int bufferFrames_ = 512;
    std::string name_;
    std::string erro_;
    std::atomic<std::uint64_t> falhas_{0};
    std::atomic<std::uint64_t> maiorRenderNs_{0};  // written by the callback only
};

}  // namespace zunda::platform
