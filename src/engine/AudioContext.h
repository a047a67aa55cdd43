#pragma once
// The audio clock and the one command queue between the UI thread and the
// audio thread. Every unit is built on a context, as the nodes of the graph it
// models are built on theirs: parameters schedule their automation through the
// context's queue, and the renderer drains that queue at the start of each
// quantum, so a change made on the UI thread takes effect at its scheduled
// sample without any lock.
//
// The clock (`currentTime`) is the number of frames rendered so far divided by
// the sample rate: the time of the next quantum to render.
//
// Queued commands point at their targets: units live as long as their context
// renders (the program builds them once), or are destroyed only after
// rendering has stopped for good.
//
// Thread rules: post() from one producer thread (the UI thread, or the test's
// thread); beginQuantum()/endQuantum()/quantum*() from the audio thread only
// (the device callback, the null device or the offline renderer, one at a time);
// the clock and sampleRate() from any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/Comando.h"
#include "engine/Constantes.h"
#include "platform/FilaUmParaUm.h"

namespace zunda::engine {

class AudioContext {
public:
    explicit AudioContext(double sampleRate = kSampleRate, std::size_t commandCapacity = 8192);
    AudioContext(const AudioContext&) = delete;
    AudioContext& operator=(const AudioContext&) = delete;

    // Any thread.
    double sampleRate() const noexcept { return sampleRate_; }
    double currentTime() const noexcept { return static_cast<double>(framesRendered()) / sampleRate_; }
    std::int64_t framesRendered() const noexcept { return frames_.load(std::memory_order_acquire); }
    // Commands that did not fit in the queue (it is sized so that this stays 0).
    std::uint64_t droppedCommands() const noexcept { return dropped_.load(std::memory_order_relaxed); }

    // Producer thread (UI): queues a command for the start of the next quantum.
    // False when the queue is full; the command is then lost and counted.
    bool post(const Comando& c) noexcept;

    // Audio thread: applies every queued command, then the quantum may render.
    void beginQuantum() noexcept;
    // Audio thread: the quantum is done; the clock moves on by 128 frames.
    void endQuantum() noexcept;
    // Audio thread: first frame, and its time, of the quantum being rendered.
    std::int64_t quantumFrame() const noexcept { return quantumFrame_; }
    // Any thread: the first frame at or after `time` (a time on a frame, to
    // rounding, is that frame).
    std::int64_t frameOf(double time) const noexcept;
    double quantumTime() const noexcept { return static_cast<double>(quantumFrame_) / sampleRate_; }

private:
    const double sampleRate_;
    platform::FilaUmParaUm<Comando> commands_;
    std::atomic<std::int64_t> frames_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::int64_t quantumFrame_ = 0;  // audio thread's copy of frames_
};

}  // namespace zunda::engine
