#include "platform/Threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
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

namespace {
// The window's thread, for SIGXCPU's handler (0: none raised).
std::atomic<pid_t> g_threadDosQuadros{0};

extern "C" void voltarAoNormal(int) {
    // Async-signal-safe: one system call on a thread id saved beforehand.
    const pid_t tid = g_threadDosQuadros.exchange(0);
    if (tid == 0) return;
    sched_param p{};
    (void)sched_setscheduler(tid, SCHED_OTHER, &p);
}

bool temCapSysNice() noexcept {
    // CapEff in /proc/self/status: CAP_SYS_NICE is bit 23.
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return false;
    char linha[256];
    unsigned long long cap = 0;
    bool achou = false;
    while (std::fgets(linha, sizeof linha, f)) {
        if (std::sscanf(linha, "CapEff: %llx", &cap) == 1) {
            achou = true;
            break;
        }
    }
    std::fclose(f);
    return achou && (cap >> 23 & 1ULL) != 0;
}

bool politica(int qual, int prioridade) noexcept {
    sched_param p{};
    p.sched_priority = prioridade;
    return pthread_setschedparam(pthread_self(), qual, &p) == 0;
}
}  // namespace

int prioridadeDeTempoRealPermitida() noexcept {
#if defined(__linux__)
    const int maxima = sched_get_priority_max(SCHED_FIFO);
    if (maxima <= 0) return 0;
    if (temCapSysNice()) return maxima;
    rlimit r{};
    if (getrlimit(RLIMIT_RTPRIO, &r) != 0) return 0;
    if (r.rlim_cur == RLIM_INFINITY) return maxima;
    return static_cast<int>(std::min<rlim_t>(r.rlim_cur, static_cast<rlim_t>(maxima)));
#else
    return 0;
#endif
}

int prioridadeDoSom() noexcept {
    const int p = std::min(kPrioridadeDoSom, prioridadeDeTempoRealPermitida());
    return p >= 2 ? p : 0;
}

bool subirThreadDoSom(int prioridade) noexcept {
#if defined(__linux__)
    return prioridade >= 2 && politica(SCHED_FIFO | SCHED_RESET_ON_FORK, prioridade);
#else
    (void)prioridade;
    return false;
#endif
}

bool subirThreadDosQuadros(int limiteSemDormirMs) noexcept {
#if defined(__linux__)
    if (prioridadeDoSom() == 0) return false;
    // The guard first: without a handler SIGXCPU would end the program.
    struct sigaction sa {};
    sa.sa_handler = voltarAoNormal;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGXCPU, &sa, nullptr) != 0) return false;
    rlimit r{};
    if (getrlimit(RLIMIT_RTTIME, &r) != 0) return false;
    const rlim_t limite = static_cast<rlim_t>(limiteSemDormirMs) * 1000;
    if (r.rlim_max != RLIM_INFINITY && r.rlim_max < limite) return false;  // a hard limit would kill, not demote
    r.rlim_cur = limite;
    if (setrlimit(RLIMIT_RTTIME, &r) != 0) return false;
    g_threadDosQuadros.store(static_cast<pid_t>(::gettid()));
    if (politica(SCHED_RR | SCHED_RESET_ON_FORK, 1)) return true;
    g_threadDosQuadros.store(0);
    return false;
#else
    (void)limiteSemDormirMs;
    return false;
#endif
}

bool emTempoReal() noexcept {
#if defined(__linux__)
    const int p = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    return p == SCHED_FIFO || p == SCHED_RR;
#else
    return false;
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
