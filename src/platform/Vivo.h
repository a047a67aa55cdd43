#pragma once
// "Is the owner still there?" for work that comes back later (a result posted
// to the UI thread, a reply from a worker, an HTTP answer): the owner holds a
// Vivo, every callback carries a Vivo::Sinal taken from it and checks it
// first, so nothing reaches an owner that is gone. The owner's destruction
// ends it; encerrar() ends it sooner, at the top of a destructor whose
// members may still run callbacks while they are torn down.
//
// Thread rules: any thread (a worker may take a Sinal while the owner ends
// it); a callback checks its Sinal where it runs, on the owner's thread.

#include <atomic>
#include <memory>

namespace zunda::platform {

class Vivo {
public:
    class Sinal {
    public:
        Sinal() = default;
        // True while the owner lives and has not called encerrar().
        explicit operator bool() const noexcept { return p_ && p_->load(std::memory_order_acquire); }

    private:
        friend class Vivo;
        explicit Sinal(std::shared_ptr<const std::atomic<bool>> p) : p_(std::move(p)) {}
        std::shared_ptr<const std::atomic<bool>> p_;
    };

    Vivo() = default;
    ~Vivo() { encerrar(); }
    Vivo(const Vivo&) = delete;
    Vivo& operator=(const Vivo&) = delete;

    Sinal sinal() const { return Sinal(p_); }
    void encerrar() noexcept { p_->store(false, std::memory_order_release); }

private:
    // Set once and never replaced, so copying it from any thread is safe.
    const std::shared_ptr<std::atomic<bool>> p_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zunda::platform
