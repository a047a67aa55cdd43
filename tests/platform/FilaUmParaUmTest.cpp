#include "platform/FilaUmParaUm.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using zunda::platform::FilaUmParaUm;

TEST(FilaUmParaUm, FullAndEmptyAtTheStatedCapacity) {
    FilaUmParaUm<int> q(3);
    EXPECT_FALSE(q.pop());
    EXPECT_TRUE(q.push(1));
    EXPECT_TRUE(q.push(2));
    EXPECT_TRUE(q.push(3));
    EXPECT_FALSE(q.push(4)) << "a fourth item fits in a queue of three";
    EXPECT_EQ(*q.pop(), 1);
    EXPECT_TRUE(q.push(4)) << "a freed slot is reused";
    EXPECT_EQ(*q.pop(), 2);
    EXPECT_EQ(*q.pop(), 3);
    EXPECT_EQ(*q.pop(), 4);
    EXPECT_FALSE(q.pop());
}

TEST(FilaUmParaUm, MoveOnlyItemsAndDestructionOfWhatIsLeft) {
    auto counter = std::make_shared<int>(0);
    {
        FilaUmParaUm<std::shared_ptr<int>> q(4);
        ASSERT_TRUE(q.push(counter));
        ASSERT_TRUE(q.push(counter));
        EXPECT_EQ(counter.use_count(), 3);
    }
    EXPECT_EQ(counter.use_count(), 1) << "items left in the queue are destroyed with it";

    FilaUmParaUm<std::unique_ptr<int>> q(2);
    ASSERT_TRUE(q.push(std::make_unique<int>(7)));
    auto v = q.pop();
    ASSERT_TRUE(v && *v);
    EXPECT_EQ(**v, 7);
}

TEST(FilaUmParaUm, TwoThreadsLoseNothingAndKeepOrder) {
    constexpr int kItems = 1'000'000;
    FilaUmParaUm<int> q(64);  // small, so both the full and the empty paths are taken often
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i) {
            while (!q.push(i))
                std::this_thread::yield();
        }
    });
    int expected = 0;
    long long sum = 0;
    while (expected < kItems) {
        if (auto v = q.pop()) {
            ASSERT_EQ(*v, expected) << "order broken";
            sum += *v;
            ++expected;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_FALSE(q.pop());
    EXPECT_EQ(sum, static_cast<long long>(kItems) * (kItems - 1) / 2);
}
