#include "platform/Threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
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

unsigned nucleosDisponiveis() noexcept {
#if defined(__linux__)
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    if (sched_getaffinity(0, sizeof conjunto, &conjunto) == 0) {
        const int n = CPU_COUNT(&conjunto);
        if (n > 0) return static_cast<unsigned>(n);
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

void rebaixarEstaThread() noexcept {
#if defined(__linux__)
    // A thread's nice value is per thread on Linux; 10 leaves the UI thread
    // and the sound's thread the cores whenever they want them.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
#elif defined(__APPLE__)
    (void)pthread_set_qos_class_self_np(QOS_CLASS_UTILITY, 0);
#endif
}

bool threadsConferidas() noexcept {
    return kConferir;
}

DonoDeThread::DonoDeThread() noexcept : dono_(std::this_thread::get_id()) {}

void DonoDeThread::exigir(std::source_location onde) const noexcept {
    if (kConferir && std::this_thread::get_id() != dono_) parar("fora da thread que o criou", onde);
}

}  // namespace zunda::platform
