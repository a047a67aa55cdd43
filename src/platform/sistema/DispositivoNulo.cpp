#include "platform/sistema/DispositivoNulo.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/Threads.h"

namespace zunda::platform {

DispositivoNulo::DispositivoNulo(int channels, double sampleRate, int bufferFrames)
    : channels_(channels), sampleRate_(sampleRate), bufferFrames_(bufferFrames) {}

DispositivoNulo::~DispositivoNulo() {
    stop();
}

bool DispositivoNulo::start(ChamadaDeAudio& callback) {
    if (running_.load()) return true;
    running_.store(true);
    prioridade_ = prioridadeDoSom();
    thread_ = std::thread(&DispositivoNulo::run, this, &callback);
    return true;
}

void DispositivoNulo::stop() {
    running_.store(false);
    if (thread_.joinable()) thread_.join();
}

void DispositivoNulo::run(ChamadaDeAudio* callback) {
    using Clock = std::chrono::steady_clock;
    // It stands for a card: its thread gets a card's priority where allowed.
    subirThreadDoSom(prioridade_);
    std::vector<float> buffer(static_cast<std::size_t>(bufferFrames_) * static_cast<std::size_t>(channels_));
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bufferFrames_ / sampleRate_));
    auto due = Clock::now();
    long long n = 0;
    while (running_.load(std::memory_order_relaxed)) {
        callback->renderizarAudio(buffer.data(), bufferFrames_, channels_);
        pulled_.store(++n, std::memory_order_relaxed);
        due += period;
        // After a long stall (a suspended machine), do not race to catch up.
        const auto now = Clock::now();
        if (now - due > std::chrono::milliseconds(500)) due = now;
        std::this_thread::sleep_until(due);
    }
}

}  // namespace zunda::platform
