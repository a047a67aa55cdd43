// The thread rules' checks: which thread is the UI's, and that a call from the
// wrong thread stops the program in checked builds (as the tests' presets are).
#include "platform/Threads.h"

#include <gtest/gtest.h>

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
