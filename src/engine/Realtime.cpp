#include "engine/Realtime.h"

namespace zunda::engine {

namespace {
thread_local int profundidade = 0;
}

bool isRealtimeThread() noexcept { return profundidade > 0; }

RealtimeScope::RealtimeScope() noexcept { ++profundidade; }
RealtimeScope::~RealtimeScope() { --profundidade; }

}  // namespace zunda::engine
