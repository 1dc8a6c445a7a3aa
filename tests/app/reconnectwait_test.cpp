// The waits between reconnect tries: the doubling, its ceiling, the bounds of the random shift,
// and when a new loss starts the waits afresh.
#include <gtest/gtest.h>

#include <climits>

#include "app/reconnectwait.h"
#include "platform/randomsource.h"

namespace {

// A random source that always draws the lowest, the middle or the highest index it may.
class EdgeDraw : public platform::RandomSource {
  public:
    // For a range of 801 the three edges give 0, 400 and 800. An odd range has an exact centre,
    // which is why the middle draw can stand for a wait that is not shifted at all.
    enum Edge { Lowest, Middle, Highest };
    explicit EdgeDraw(Edge edge) : edge_(edge) {}
    void Seed() override {}
    int DrawIndex(int n) override {
        // Kept so that a test can check how many different shifts were possible, which the
        // returned index alone does not tell.
        lastRange = n;
        switch (edge_) {
            case Lowest:
                return 0;
            case Middle:
                return n / 2;
            case Highest:
                return n - 1;
        }
        return 0;
    }
    int lastRange = 0;

  private:
    Edge edge_;
};

TEST(ReconnectWait, doubles_from_two_seconds_to_at_most_a_minute_shifted_by_a_fifth) {
    struct Case {
        const char* name;
        int tryNumber;
        std::int32_t nominal;
        std::int32_t shortest;
        std::int32_t longest;
    };
    // A fifth is taken off or added: 2'000 / 5 = 400 gives 1'600 to 2'400. Doubling 32'000 would
    // give 64'000, so the sixth try is cut to 60'000, and its upper end of 72'000 is cut to the
    // same value. INT_MAX shows that the doubling must not overflow for a huge try number.
    const Case cases[] = {
        {"a try number below one counts as the first", 0, 2'000, 1'600, 2'400},
        {"the first try waits two seconds", 1, 2'000, 1'600, 2'400},
        {"the second four", 2, 4'000, 3'200, 4'800},
        {"the third eight", 3, 8'000, 6'400, 9'600},
        {"the fourth sixteen", 4, 16'000, 12'800, 19'200},
        {"the fifth thirty-two", 5, 32'000, 25'600, 38'400},
        {"the sixth reaches the ceiling and is never shifted above it", 6, 60'000, 48'000, 60'000},
        {"later tries stay at the ceiling", 7, 60'000, 48'000, 60'000},
        {"a very late try too", INT_MAX, 60'000, 48'000, 60'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::NominalReconnectWaitMs(c.tryNumber), c.nominal);
        // New sources for each case, so that lastRange below belongs to this try number.
        EdgeDraw lowest(EdgeDraw::Lowest), middle(EdgeDraw::Middle), highest(EdgeDraw::Highest);
        EXPECT_EQ(app::ReconnectWaitMs(c.tryNumber, lowest), c.shortest);
        EXPECT_EQ(app::ReconnectWaitMs(c.tryNumber, middle), c.nominal);
        EXPECT_EQ(app::ReconnectWaitMs(c.tryNumber, highest), c.longest);
        // Every millisecond between the two ends can be drawn.
        EXPECT_EQ(lowest.lastRange, 2 * (c.nominal / 5) + 1);
    }
}

TEST(ReconnectWait, the_program_source_stays_within_the_bounds) {
    platform::ClockRandom random;
    // A fixed seed instead of one from the clock, so that the check of the spread does not hang on
    // the moment the test runs.
    random.SeedWith(12345);
    for (int tryNumber = 1; tryNumber <= 8; ++tryNumber) {
        const std::int32_t nominal = app::NominalReconnectWaitMs(tryNumber);
        // Both start beyond the reachable waits, so the first draw replaces them.
        std::int32_t low = INT_MAX, high = 0;
        for (int draw = 0; draw < 2'000; ++draw) {
            const std::int32_t wait = app::ReconnectWaitMs(tryNumber, random);
            low = std::min(low, wait);
            high = std::max(high, wait);
        }
        SCOPED_TRACE(tryNumber);
        // At the first try the ends are 1'600 and 2'400, so the spread seen must exceed 400 ms. At
        // the ceiling they are 48'000 and 60'000, and it must exceed 6'000 ms.
        const std::int32_t shortest = nominal - nominal / 5;
        const std::int32_t longest = std::min(nominal + nominal / 5, 60'000);
        EXPECT_GE(low, shortest);
        EXPECT_LE(high, longest);
        // The shift really varies: tries of many robots do not line up.
        EXPECT_GT(high - low, (longest - shortest) / 2);
    }
}

TEST(ReconnectWait, a_connection_that_lasted_five_minutes_starts_the_waits_afresh) {
    struct Case {
        const char* name;
        int nextTry;
        std::uint32_t msOnline;
        int firstTry;
    };
    // The limit is inclusive: 299'999 ms keeps try 4, while one millisecond more goes back to try
    // 1. A number below one is raised to 1 even after a short connection.
    const Case cases[] = {
        {"a short connection goes on with the longer waits", 4, 299'999, 4},
        {"five minutes online start again at the first wait", 4, 300'000, 1},
        {"hours online too", 6, 3 * 3'600'000u, 1},
        {"the first try stays the first", 1, 0, 1},
        {"a number below one is the first try", 0, 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::TryAfterLoss(c.nextTry, c.msOnline), c.firstTry);
    }
}

TEST(ReconnectWait, seconds_left_round_up_so_a_running_wait_never_shows_zero) {
    struct Case {
        const char* name;
        std::int32_t ms;
        std::int32_t seconds;
    };
    // Plain integer division would turn 1 ms into 0 and 2'400 ms into 2; rounding up gives 1 and
    // 3. A negative rest counts as 0.
    const Case cases[] = {
        {"nothing left", 0, 0},           {"overdue", -5, 0},
        {"one millisecond", 1, 1},        {"a whole second", 1'000, 1},
        {"just over a second", 1'001, 2}, {"a shifted first wait", 2'400, 3},
        {"the longest wait", 60'000, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::SecondsLeft(c.ms), c.seconds);
    }
}

}  // namespace
