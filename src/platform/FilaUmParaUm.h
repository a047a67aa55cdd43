#pragma once
// Bounded single-producer single-consumer queue, lock-free and wait-free.
// All storage is allocated in the constructor; push and pop never allocate, so
// the audio thread may use either end.
//
// Thread rules: push() from exactly one producer thread, pop()/front() from
// exactly one consumer thread; capacity() and the constructor from anywhere.

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace zunda::platform {

template <typename T>
class FilaUmParaUm {
public:
    explicit FilaUmParaUm(std::size_t capacity) : capacity_(capacity), slots_(std::make_unique<Slot[]>(capacity + 1)) {}

    FilaUmParaUm(const FilaUmParaUm&) = delete;
    FilaUmParaUm& operator=(const FilaUmParaUm&) = delete;

    ~FilaUmParaUm() {
        while (pop()) {
        }
    }

    std::size_t capacity() const noexcept { return capacity_; }

    // Producer only. Returns false when full; the item is not taken.
    template <typename U>
    bool push(U&& item) noexcept(std::is_nothrow_constructible_v<T, U&&>) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = increment(tail);
        if (next == headCache_) {
            headCache_ = head_.load(std::memory_order_acquire);
            if (next == headCache_) return false;
        }
        ::new (slots_[tail].storage) T(std::forward<U>(item));
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer only. Empty optional when there is nothing to take.
    std::optional<T> pop() noexcept(std::is_nothrow_move_constructible_v<T>) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tailCache_) {
            tailCache_ = tail_.load(std::memory_order_acquire);
            if (head == tailCache_) return std::nullopt;
        }
        T* item = std::launder(reinterpret_cast<T*>(slots_[head].storage));
        std::optional<T> out(std::move(*item));
        item->~T();
        head_.store(increment(head), std::memory_order_release);
        return out;
    }

    // Consumer only: a hint, exact only when the producer is idle.
    bool empty() const noexcept {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

private:
    struct Slot {
        alignas(T) unsigned char storage[sizeof(T)];  // NOLINT(bugprone-sizeof-expression): T may be a pointer
    };

    std::size_t increment(std::size_t i) const noexcept { return i == capacity_ ? 0 : i + 1; }

    const std::size_t capacity_;
    std::unique_ptr<Slot[]> slots_;  // one spare slot tells full from empty
    alignas(64) std::atomic<std::size_t> head_{0};
    std::size_t tailCache_ = 0;  // consumer's copy of tail_
    alignas(64) std::atomic<std::size_t> tail_{0};
    std::size_t headCache_ = 0;  // producer's copy of head_
};

}  // namespace zunda::platform
