#pragma once
// Hands a heavy object (a shaping curve, an impulse response, a sample
// buffer) built on the UI thread to the audio thread, and hands the one it
// replaces back, so that nothing is built or freed on the audio thread.
//
// The UI thread puts the new object in a one-slot mailbox; the audio thread
// takes it at the start of its next quantum and sends the old one back
// through a queue that the UI thread empties on its next set() and in the
// destructor.
//
// Thread rules: set() and the destructor on the UI thread (destroy only when
// nothing renders); acquire() on the audio thread only.

#include <atomic>
#include <memory>

#include "platform/FilaUmParaUm.h"

namespace zunda::engine {

template <typename T>
class Repasse {
public:
    Repasse() : retired_(16) {}
    Repasse(const Repasse&) = delete;
    Repasse& operator=(const Repasse&) = delete;
    ~Repasse() {
        freeRetired();
        delete pending_.exchange(nullptr, std::memory_order_acquire);
        delete current_;
    }

    // UI thread. A replacement the audio thread had not yet taken is freed here.
    void set(std::unique_ptr<T> object) {
        freeRetired();
        delete pending_.exchange(object.release(), std::memory_order_acq_rel);
    }

    // Audio thread: the object in use, after taking a newly set one.
    // `changed` tells whether it was replaced in this call.
    T* acquire(bool& changed) noexcept {
        changed = false;
        if (pending_.load(std::memory_order_relaxed) == nullptr) return current_;
        T* next = pending_.exchange(nullptr, std::memory_order_acq_rel);
        if (!next) return current_;
        if (current_ && !retired_.push(current_)) {
            // The UI thread has not emptied the queue: keep the old one for now.
            T* back = nullptr;
            if (!pending_.compare_exchange_strong(back, next, std::memory_order_acq_rel)) {
                // A newer object arrived meanwhile; ours is stale, keep the current.
                retired_.push(next);
            }
            return current_;
        }
        current_ = next;
        changed = true;
        return current_;
    }
    T* acquire() noexcept {
        bool changed;
        return acquire(changed);
    }

private:
    void freeRetired() {
        while (auto old = retired_.pop())
            delete *old;
    }

    std::atomic<T*> pending_{nullptr};
    T* current_ = nullptr;                // audio thread's object
    platform::FilaUmParaUm<T*> retired_;  // audio thread → UI thread
};

}  // namespace zunda::engine
