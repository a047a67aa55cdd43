#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <vector>

using zunda::platform::ManualClock;

TEST(ManualClock, TimersFireAtTheirOwnTimeAndInOrder) {
    ManualClock clock(1000);
    std::vector<std::pair<std::string, double>> log;
    clock.setTimeout(300, [&] { log.push_back({"t300", clock.now()}); });
    const auto every = clock.setInterval(100, [&] { log.push_back({"i", clock.now()}); });
    clock.setTimeout(150, [&] { log.push_back({"t150", clock.now()}); });

    clock.advance(99);
    EXPECT_TRUE(log.empty()) << "nothing is due before 100 ms";
    clock.advance(251);  // now 1350
    const std::vector<std::pair<std::string, double>> want = {
        {"i", 1100}, {"t150", 1150}, {"i", 1200}, {"t300", 1300}, {"i", 1300}};  // a tie goes to the timer made first
    EXPECT_EQ(log, want);
    EXPECT_DOUBLE_EQ(clock.now(), 1350);

    clock.cancel(every);
    log.clear();
    clock.advance(1000);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ManualClock, ATimerMayCancelItselfOrStartAnother) {
    ManualClock clock;
    int ticks = 0, chained = 0;
    zunda::platform::Clock::TimerId id = 0;
    id = clock.setInterval(40, [&] {
        if (++ticks == 3) clock.cancel(id);
    });
    clock.setTimeout(10, [&] { clock.setTimeout(10, [&] { ++chained; }); });
    clock.advance(500);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(chained, 1);
    clock.cancel(12345);  // unknown ids are ignored
}
