#include "engine/deck/DeckDecoder.h"

#include <utility>

namespace zunda::engine {

DeckDecoder::DeckDecoder(platform::Dispatcher& dispatcher, int sampleRate)
    : dispatcher_(dispatcher), decodificador_(sampleRate), alive_(std::make_shared<bool>(true)) {}

DeckDecoder::~DeckDecoder() {
    *alive_ = false;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void DeckDecoder::decode(std::filesystem::path file, Done done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(file), std::move(done)});
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void DeckDecoder::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        auto audio = std::make_shared<platform::AudioDecodificado>(decodificador_.decodificar(job.file));
        // The flag is read on the UI thread, where the destructor also runs.
        dispatcher_.post([alive = alive_, done = std::move(job.done), audio] {
            if (*alive) done(std::move(*audio));
        });
    }
}

}  // namespace zunda::engine
