#pragma once
// Marks the threads that render audio. Every render entry point (device
// callback, null device, offline renderer) opens a RealtimeScope, so a debug
// or test build can check that nothing on those threads allocates or locks.
//
// Thread rules: any thread; the flag is per thread.

namespace zunda::engine {

// True while the calling thread is inside a RealtimeScope.
bool isRealtimeThread() noexcept;

class RealtimeScope {
public:
    RealtimeScope() noexcept;
    ~RealtimeScope();
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;
};

}  // namespace zunda::engine
