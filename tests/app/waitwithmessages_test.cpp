// The message-servicing wait: it services the queue (the reader's hand-overs included) and ends
// by the unsigned difference of the tick counter, right across the counter's wrap.
#include "app/waitwithmessages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <thread>

namespace {

// A counter that starts at `start` and moves on by `step` at every reading; it stops the test
// with an exception instead of letting a wait that never ends hang it.
class SteppingTicks {
  public:
    SteppingTicks(std::uint32_t start, std::uint32_t step) : next_(start), step_(step) {}
    std::uint32_t operator()() {
        if (++reads_ > 100) {
            throw std::runtime_error("the wait did not end");
        }
        const std::uint32_t now = next_;
        next_ += step_;  // wraps like the real counter
        return now;
    }
    int Reads() const { return reads_; }

  private:
    std::uint32_t next_;
    std::uint32_t step_;
    int reads_ = 0;
};

TEST(WaitWithMessages, ends_after_the_duration_across_the_wrap_of_the_counter) {
    struct Case {
        const char* name;
        std::uint32_t start;
        std::int32_t duration;
        int expectedReads;  // the start reading and one per pass
    };
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    const Case cases[] = {
        // 2^32 - 1, then 99, 199, 299 after the wrap: elapsed 100, 200, 300.
        {"one millisecond before the wrap", kMax, 300, 4},
        {"far from the wrap", 1000, 300, 4},
        {"right at the wrap", 0, 300, 4},
        {"duration not a multiple of the step", kMax - 50, 250, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteppingTicks ticks(c.start, 100);
        app::WaitWithMessages(c.duration, std::ref(ticks));
        EXPECT_EQ(ticks.Reads(), c.expectedReads);
    }
}

TEST(WaitWithMessages, zero_or_less_services_the_queue_once_and_returns) {
    struct Case {
        const char* name;
        std::int32_t duration;
    };
    const Case cases[] = {{"zero", 0}, {"minus one", -1}, {"most negative", INT32_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool serviced = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { serviced = true; }, Qt::QueuedConnection);
        SteppingTicks ticks(0, 0);  // a clock that stands still: only the duration can end it
        app::WaitWithMessages(c.duration, std::ref(ticks));
        EXPECT_TRUE(serviced);
        EXPECT_EQ(ticks.Reads(), 1);
    }
}

TEST(WaitWithMessages, runs_a_hand_over_from_another_thread_while_it_waits) {
    std::atomic<bool> posting{false};
    bool ran = false;
    std::thread::id ranOn;
    std::thread reader([&] {
        posting = true;
        // Like the IRC reader: runs the operation on the main thread and waits for it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                ran = true;
                ranOn = std::this_thread::get_id();
            },
            Qt::BlockingQueuedConnection);
    });
    while (!posting) {
        std::this_thread::yield();
    }
    // The wait's clock stands still until the operation has run, so a reader thread that is slow
    // to post on a loaded machine still posts during the wait; ten real seconds end it anyway.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto ticks = [&]() -> std::uint32_t {
        return ran || std::chrono::steady_clock::now() >= giveUp ? 300 : 0;
    };
    app::WaitWithMessages(300, ticks);
    const bool ranDuringWait = ran;
    while (!ran) {
        QCoreApplication::processEvents();  // let a reader that was not served finish
    }
    reader.join();
    EXPECT_TRUE(ranDuringWait);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
