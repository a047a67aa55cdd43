#pragma once
// A device without sound: a thread that pulls from the callback at the pace of
// real time (one buffer per buffer's duration) and throws the audio away.
// Used by --mudo and when no sound card can be opened, so the whole graph runs
// exactly as it would on a card.
//
// Thread rules: UI thread for everything but the pacing thread itself.

#include <atomic>
#include <thread>

#include "platform/DispositivoDeAudio.h"

namespace zunda::platform {

class DispositivoNulo final : public DispositivoDeAudio {
public:
    explicit DispositivoNulo(int channels = 2, double sampleRate = 44100, int bufferFrames = 512);
    ~DispositivoNulo() override;

    bool start(ChamadaDeAudio& callback) override;
    void stop() override;
    int channels() const override { return channels_; }
    double sampleRate() const override { return sampleRate_; }
    int bufferFrames() const override { return bufferFrames_; }
    std::string name() const override { return "nulo"; }
    std::string erro() const override { return {}; }

    // Any thread: buffers pulled so far.
    long long buffersPulled() const noexcept { return pulled_.load(std::memory_order_relaxed); }

private:
    void run(ChamadaDeAudio* callback);

    const int channels_;
    const double sampleRate_;
    const int bufferFrames_;
    int prioridade_ = 0;  // the thread's real-time priority, asked before it starts
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<long long> pulled_{0};
};

}  // namespace zunda::platform
