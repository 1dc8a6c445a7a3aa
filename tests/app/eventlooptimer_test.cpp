// The event-loop timer that every wait of the robot runs on, and the hand-run clock that stands in
// for it in unit tests: both must fire once, replace on restart, forget on stop and survive being
// destroyed from their own callback.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/timer.h"
#include "tests/support/manualclock.h"
#include "tests/support/processevents.h"

namespace {

using testsupport::ManualClock;
using testsupport::ProcessEventsUntil;

// Holds two timers to the same rules. The event-loop timer is tested in real time by processing
// events until a callback has run; the ManualClock's timers move only when Advance is called,
// which fires what falls due on the way.
TEST(EventLoopTimer, fires_once_and_a_restart_replaces_the_pending_call) {
    auto timer = platform::MakeEventLoopTimer();
    std::vector<int> fired;
    timer->Start(50, [&] { fired.push_back(1); });
    timer->Start(5, [&] { fired.push_back(2); });
    EXPECT_TRUE(timer->Active());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !fired.empty(); }));
    // The condition is never true, so this just runs events for 80 ms, past the 50 ms of the
    // replaced call, which would show up as a further entry.
    ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(80));
    EXPECT_EQ(fired, std::vector<int>{2});
    EXPECT_FALSE(timer->Active());
}

TEST(EventLoopTimer, a_stopped_timer_never_fires_and_a_callback_may_destroy_its_timer) {
    auto stopped = platform::MakeEventLoopTimer();
    bool stoppedFired = false;
    stopped->Start(1, [&] { stoppedFired = true; });
    stopped->Stop();

    auto owned = platform::MakeEventLoopTimer();
    bool ownedFired = false;
    owned->Start(1, [&] {
        // Destroys the timer whose callback is running, and the next line still writes through a
        // captured reference. The running function must therefore outlive the timer that called
        // it.
        owned.reset();
        ownedFired = true;
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return ownedFired; }));
    ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_FALSE(stoppedFired);
    EXPECT_EQ(owned, nullptr);
}

TEST(ManualClock, fires_due_timers_in_deadline_order_at_their_own_moment) {
    ManualClock clock;
    auto late = clock.Timers()();
    auto early = clock.Timers()();
    auto chained = clock.Timers()();
    std::vector<std::pair<char, std::uint32_t>> fired;
    late->Start(300, [&] { fired.emplace_back('L', clock.Now()); });
    // Fires at 100 and starts another timer for 50 ms, due at 150: inside the same Advance and
    // ahead of the one at 300. Advance thus cannot settle its list of due timers beforehand, and
    // Now must read the deadline, not the end of the step.
    early->Start(100, [&] {
        fired.emplace_back('E', clock.Now());
        chained->Start(50, [&] { fired.emplace_back('C', clock.Now()); });
    });
    clock.Advance(99);
    EXPECT_TRUE(fired.empty());
    clock.Advance(1000);
    const std::vector<std::pair<char, std::uint32_t>> expected{{'E', 100}, {'C', 150}, {'L', 300}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.Now(), 1099u);
    EXPECT_EQ(clock.Pending(), 0u);
}

TEST(ManualClock, a_stopped_or_destroyed_timer_does_not_fire) {
    ManualClock clock;
    auto stopped = clock.Timers()();
    auto destroyed = clock.Timers()();
    int calls = 0;
    stopped->Start(10, [&] { ++calls; });
    destroyed->Start(10, [&] { ++calls; });
    // Stop leaves the timer object in place, reset destroys it. The clock outlives both and must
    // have dropped their deadlines by the time it advances.
    stopped->Stop();
    destroyed.reset();
    clock.Advance(100);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(stopped->Active());
}

}  // namespace
