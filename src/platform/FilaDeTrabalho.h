#pragma once
// Worker threads that run queued jobs, for the owners that keep slow work
// (decoding, analysis) off the UI thread. With one thread (the default) jobs
// run one at a time in the order they were sent; with more, each thread takes
// the oldest waiting job, so jobs start in order and run side by side. The
// threads start at construction; destruction lets the jobs in progress
// finish, drops the queued ones and joins.
//
// Declare it as the owner's last member, so it is destroyed (and joined)
// before anything its work function touches.
//
// Thread rules: construction, enviar() and destruction on the owner's thread;
// the work function runs on the worker thread.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zunda::platform {

template <class Job>
class FilaDeTrabalho {
public:
    using Trabalho = std::function<void(Job&)>;

    explicit FilaDeTrabalho(Trabalho trabalho, int threads = 1) : trabalho_(std::move(trabalho)) {
        for (int i = 0; i < std::max(1, threads); ++i)
            threads_.emplace_back([this] { laco(); });
    }

    ~FilaDeTrabalho() {
        {
            std::lock_guard lock(mutex_);
            parar_ = true;
            fila_.clear();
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

private:
    void laco() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                acordar_.wait(lock, [this] { return parar_ || !fila_.empty(); });
                if (parar_) return;
                job = std::move(fila_.front());
                fila_.pop_front();
            }
            trabalho_(job);
        }
    }

    Trabalho trabalho_;
    std::mutex mutex_;
    std::condition_variable acordar_;
    std::deque<Job> fila_;
    bool parar_ = false;
    std::vector<std::thread> threads_;  // last: they start once everything above exists
};

}  // namespace zunda::platform
