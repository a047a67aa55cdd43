#include "platform/FilaDeTrabalho.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zunda::platform {
namespace {

TEST(FilaDeTrabalho, RunsJobsInOrderOffTheCallingThread) {
    std::mutex m;
    std::vector<int> feitos;
    std::promise<void> ultimo;
    const auto chamador = std::this_thread::get_id();
    bool noChamador = false;
    {
        FilaDeTrabalho<int> fila([&](int& n) {
            std::lock_guard lock(m);
            noChamador |= std::this_thread::get_id() == chamador;
            feitos.push_back(n);
            if (n == 99) ultimo.set_value();
        });
        for (int i = 0; i < 100; ++i)
            fila.enviar(i);
        ultimo.get_future().wait();
    }
    EXPECT_FALSE(noChamador);
    ASSERT_EQ(feitos.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(feitos[i], i);
}

// Closing the owner must not wait for a long queue: the job in progress
// finishes, the rest is dropped.
TEST(FilaDeTrabalho, DestructionFinishesTheJobInProgressAndDropsTheRest) {
    std::atomic<int> comecados{0}, terminados{0};
    std::promise<void> comecou;
    std::promise<void> solta;
    auto soltaFuturo = solta.get_future().share();
    auto fila = std::make_unique<FilaDeTrabalho<int>>([&](int& n) {
        if (comecados++ == 0) comecou.set_value();
        if (n == 0) soltaFuturo.wait();
        ++terminados;
    });
    for (int i = 0; i < 10; ++i)
        fila->enviar(i);
    comecou.get_future().wait();
    std::thread soltar([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        solta.set_value();
    });
    fila.reset();
    soltar.join();
    EXPECT_EQ(comecados.load(), 1);
    EXPECT_EQ(terminados.load(), 1);
}

// A store's writes must reach the disk: with AoDestruir::terminar every job
// sent before the destruction runs, in order; esperar() returns only when
// every job sent so far is done.
TEST(FilaDeTrabalho, TerminarRunsEveryQueuedJobAndEsperarWaitsForThem) {
    std::vector<int> feitos;  // written by the one worker, read after esperar / the join
    std::promise<void> solta;
    auto soltaFuturo = solta.get_future().share();
    auto fila = std::make_unique<FilaDeTrabalho<int>>(
        [&](int& n) {
            if (n == 0) soltaFuturo.wait();
            feitos.push_back(n);
        },
        1, AoDestruir::terminar);
    for (int i = 0; i < 5; ++i)
        fila->enviar(i);
    solta.set_value();
    fila->esperar();
    EXPECT_EQ(feitos, (std::vector<int>{0, 1, 2, 3, 4}));
    for (int i = 5; i < 50; ++i)
        fila->enviar(i);
    fila.reset();
    ASSERT_EQ(feitos.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(feitos[static_cast<std::size_t>(i)], i);
}

// With several threads the jobs run side by side: each of the first three waits
// until all three are in, which one thread alone could never reach.
TEST(FilaDeTrabalho, SeveralThreadsRunJobsSideBySideAndEveryJobRuns) {
    std::mutex m;
    std::condition_variable cv;
    int dentro = 0, feitos = 0;
    {
        FilaDeTrabalho<int> fila(
            [&](int& n) {
                std::unique_lock lock(m);
                ++dentro;
                cv.notify_all();
                if (n < 3) {
                    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return dentro >= 3; }));
                }
                ++feitos;
                cv.notify_all();
            },
            3);
        for (int i = 0; i < 20; ++i)
            fila.enviar(i);
        std::unique_lock lock(m);
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return feitos == 20; }));
    }
    EXPECT_EQ(feitos, 20);
}

}  // namespace
}  // namespace zunda::platform
