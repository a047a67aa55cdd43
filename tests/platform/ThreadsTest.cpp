// The thread rules' checks: which thread is the UI's, and that a call from the
// wrong thread stops the program in checked builds (as the tests' presets are).
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Dispatcher.h"

namespace zunda::platform {
namespace {

template <class F>
void numaThread(F f) {
    std::thread t(f);
    t.join();
}

TEST(Threads, TheTestsThreadIsTheUiThreadAndAWorkerIsNot) {
    EXPECT_TRUE(naThreadDaUi());
    bool noTrabalhador = true;
    numaThread([&] { noTrabalhador = naThreadDaUi(); });
    EXPECT_FALSE(noTrabalhador);
}

TEST(Threads, CallsOnTheRightThreadPass) {
    exigirThreadDaUi();
    numaThread([] { exigirForaDaThreadDaUi(); });
    DonoDeThread dono;
    dono.exigir();
    numaThread([] {
        DonoDeThread doTrabalhador;
        doTrabalhador.exigir();
    });
    ManualDispatcher ui;
    int rodou = 0;
    numaThread([&] { ui.post([&] { ++rodou; }); });
    EXPECT_EQ(ui.runPending(), 1);
    EXPECT_EQ(rodou, 1);
}

using ThreadsDeathTest = ::testing::Test;

TEST_F(ThreadsDeathTest, ACallFromTheWrongThreadStopsNamingTheCaller) {
    if (!threadsConferidas()) GTEST_SKIP() << "build sem ZUNDA_CONFERIR_THREADS";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(numaThread([] { exigirThreadDaUi(); }), "fora da thread da UI.*ThreadsTest");
    EXPECT_DEATH(exigirForaDaThreadDaUi(), "na thread da UI");
    EXPECT_DEATH(
        {
            DonoDeThread dono;
            numaThread([&] { dono.exigir(); });
        },
        "fora da thread que o criou");
    // Posted jobs run on the UI thread only.
    EXPECT_DEATH(
        {
            ManualDispatcher ui;
            ui.post([] {});
            numaThread([&] { ui.runPending(); });
        },
        "runPending.*fora da thread da UI");
}

}  // namespace
}  // namespace zunda::platform

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zunda::platform {
namespace {

// Background work gives way to the UI's thread: its own thread only, lowered.
TEST(Threads, ABackgroundThreadIsLoweredAndTheCallerIsNot) {
    const int antes = getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    int doTrabalhador = 0;
    std::thread([&] {
        rebaixarEstaThread();
        doTrabalhador = getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    }).join();
    EXPECT_GT(doTrabalhador, antes);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), antes);
}

// Real-time priorities, where the system grants them (CI runs as root): the
// sound's thread above the frames', and nothing else inherits either.
int prioridadeDestaThread(int* politica) {
    sched_param p{};
    int pol = 0;
    pthread_getschedparam(pthread_self(), &pol, &p);
    if (politica) *politica = pol & ~SCHED_RESET_ON_FORK;
    return p.sched_priority;
}

TEST(Threads, TheFramesRunUnderTheSoundAndWhatTheyStartRunsNormally) {
    if (prioridadeDeTempoRealPermitida() < 2) GTEST_SKIP() << "sem prioridade de tempo real neste sistema";
    int som = 0, politicaDoSom = 0;
    std::thread([&] {
        ASSERT_TRUE(subirThreadDoSom(prioridadeDoSom()));
        som = prioridadeDestaThread(&politicaDoSom);
    }).join();
    EXPECT_EQ(politicaDoSom, SCHED_FIFO);

    int quadros = 0, politicaDosQuadros = 0;
    bool filhoEmTempoReal = true;
    int niceDoFilho = -100;
    std::thread([&] {
        ASSERT_TRUE(subirThreadDosQuadros());
        quadros = prioridadeDestaThread(&politicaDosQuadros);
        // A worker started by the window's thread, lowered as background work is.
        std::thread([&] {
            filhoEmTempoReal = emTempoReal();
            rebaixarEstaThread();
            niceDoFilho = getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        }).join();
        sched_param normal{};
        pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
    }).join();
    EXPECT_EQ(politicaDosQuadros, SCHED_RR);
    EXPECT_LT(quadros, som);
    EXPECT_FALSE(filhoEmTempoReal);
    EXPECT_GT(niceDoFilho, 0);
    EXPECT_FALSE(emTempoReal());  // the test's own thread never moved
}

// A window thread stuck in a loop at a real-time priority would starve the
// machine: past its limit of CPU without sleeping it becomes a normal thread.
TEST(Threads, AFrameThreadThatNeverSleepsFallsBackToNormal) {
    if (prioridadeDeTempoRealPermitida() < 2) GTEST_SKIP() << "sem prioridade de tempo real neste sistema";
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &antes), 0);
    bool subiu = false, voltou = false;
    std::thread([&] {
        subiu = subirThreadDosQuadros(30);
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (emTempoReal() && std::chrono::steady_clock::now() < fim) {
        }
        voltou = !emTempoReal();
    }).join();
    setrlimit(RLIMIT_RTTIME, &antes);
    EXPECT_TRUE(subiu);
    EXPECT_TRUE(voltou);
}

// Workers are counted by the cores the process may use, not the machine's.
TEST(Threads, TheCoresAvailableFollowTheAffinity) {
    cpu_set_t todos;
    ASSERT_EQ(sched_getaffinity(0, sizeof todos, &todos), 0);
    EXPECT_EQ(nucleosDisponiveis(), static_cast<unsigned>(CPU_COUNT(&todos)));
    cpu_set_t um;
    CPU_ZERO(&um);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &todos)) {
            CPU_SET(c, &um);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof um, &um), 0);
    EXPECT_EQ(nucleosDisponiveis(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof todos, &todos), 0);
}

}  // namespace
}  // namespace zunda::platform
#endif
