#pragma once
// Marks the threads that render audio. Every render entry point (device
// callback, null device, offline renderer) opens a EscopoDeTempoReal, so a debug
// or test build can check that nothing on those threads allocates or locks.
//
// Thread rules: any thread; the flag is per thread.

namespace zunda::engine {

// True while the calling thread is inside a EscopoDeTempoReal.
bool naThreadDeTempoReal() noexcept;

class EscopoDeTempoReal {
public:
    EscopoDeTempoReal() noexcept;
    ~EscopoDeTempoReal();
    EscopoDeTempoReal(const EscopoDeTempoReal&) = delete;
    EscopoDeTempoReal& operator=(const EscopoDeTempoReal&) = delete;
};

}  // namespace zunda::engine
