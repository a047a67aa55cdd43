#pragma once
// Worker threads that run queued jobs, for the owners that keep slow work
// (decoding, analysis) off the UI thread. With one thread (the default) jobs
// run one at a time in the order they were sent; with more, each thread takes
// the oldest waiting job, so jobs start in order and run side by side. The
// threads start at construction; destruction lets the jobs in progress
// finish, drops the queued ones (or, with AoDestruir::terminar, runs them all:
// a store's writes must reach the disk) and joins.
//
// Declare it as the owner's last member, so it is destroyed (and joined)
// before anything its work function touches.
//
// Thread rules: construction, enviar(), esperar() and destruction on the
// owner's thread; the work function runs on the worker thread.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zunda::platform {

// What destruction does with the jobs still waiting.
enum class AoDestruir { largar, terminar };

template <class Job>
class FilaDeTrabalho {
public:
    using Trabalho = std::function<void(Job&)>;

    explicit FilaDeTrabalho(Trabalho trabalho, int threads = 1, AoDestruir aoDestruir = AoDestruir::largar)
        : trabalho_(std::move(trabalho)), aoDestruir_(aoDestruir) {
        for (int i = 0; i < std::max(1, threads); ++i)
            threads_.emplace_back([this] { laco(); });
    }

    ~FilaDeTrabalho() {
        {
            std::lock_guard lock(mutex_);
            parar_ = true;
            if (aoDestruir_ == AoDestruir::largar) fila_.clear();
        }
        acordar_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    FilaDeTrabalho(const FilaDeTrabalho&) = delete;
    FilaDeTrabalho& operator=(const FilaDeTrabalho&) = delete;

    void enviar(Job job) {
        {
            std::lock_guard lock(mutex_);
            fila_.push_back(std::move(job));
        }
        acordar_.notify_one();
    }

    // Waits until every job sent so far has finished. For the command line,
    // tests and benchmarks; the window's thread never calls it.
    void esperar() {
        std::unique_lock lock(mutex_);
        ocioso_.wait(lock, [this] { return fila_.empty() && ocupados_ == 0; });
    }

private:
    void laco() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                acordar_.wait(lock, [this] { return parar_ || !fila_.empty(); });
                if (fila_.empty() || (parar_ && aoDestruir_ == AoDestruir::largar)) return;
                job = std::move(fila_.front());
                fila_.pop_front();
                ++ocupados_;
            }
            trabalho_(job);
            {
                std::lock_guard lock(mutex_);
                --ocupados_;
            }
            ocioso_.notify_all();
        }
    }

    Trabalho trabalho_;
    AoDestruir aoDestruir_;
    std::mutex mutex_;
    std::condition_variable acordar_;
    std::condition_variable ocioso_;
    std::deque<Job> fila_;
    int ocupados_ = 0;  // jobs running now
    bool parar_ = false;
    std::vector<std::thread> threads_;  // last: they start once everything above exists
};

}  // namespace zunda::platform
