#include "platform/Threads.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace zunda::platform {

namespace {

#if defined(ZUNDA_CONFERIR_THREADS)
constexpr bool kConferir = true;
#else
constexpr bool kConferir = false;
#endif

[[noreturn]] void parar(const char* regra, const std::source_location& onde) noexcept {
    std::fprintf(stderr, "zunda: %s chamado %s (%s:%u)\n", onde.function_name(), regra, onde.file_name(),
                 static_cast<unsigned>(onde.line()));
    std::fflush(stderr);
    std::abort();
}

}  // namespace

bool naThreadDaUi() noexcept {
#if defined(__APPLE__)
    return pthread_main_np() != 0;
#else
    // Not cached: a forked child (a death test) has a main thread of its own.
    return ::gettid() == ::getpid();
#endif
}

void exigirThreadDaUi(std::source_location onde) noexcept {
    if (kConferir && !naThreadDaUi()) parar("fora da thread da UI", onde);
}

void exigirForaDaThreadDaUi(std::source_location onde) noexcept {
    if (kConferir && naThreadDaUi()) parar("na thread da UI", onde);
}

bool threadsConferidas() noexcept {
    return kConferir;
}

DonoDeThread::DonoDeThread() noexcept : dono_(std::this_thread::get_id()) {}

void DonoDeThread::exigir(std::source_location onde) const noexcept {
    if (kConferir && std::this_thread::get_id() != dono_) parar("fora da thread que o criou", onde);
}

}  // namespace zunda::platform
