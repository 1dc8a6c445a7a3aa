// The clock-seeded random source: every index reachable and evenly drawn, a seed fixing the
// sequence, and seeds taken at different moments giving different sequences.
#include "platform/randomsource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(ClockRandom, draws_every_index_below_n_and_zero_for_no_items) {
    platform::ClockRandom random;
    random.Seed();
    EXPECT_EQ(random.DrawIndex(0), 0);
    EXPECT_EQ(random.DrawIndex(-5), 0);
    EXPECT_EQ(random.DrawIndex(1), 0);
    for (int n : {2, 7, 100}) {
        SCOPED_TRACE(n);
        std::vector<int> seen(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < 200 * n; ++i) {
            const int index = random.DrawIndex(n);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, n);
            ++seen[static_cast<std::size_t>(index)];
        }
        // Roughly even: every index within half of its expected count of 200.
        for (int count : seen)
            EXPECT_NEAR(count, 200, 100);
    }
}

TEST(ClockRandom, gives_the_same_draws_for_the_same_seed_and_others_for_another) {
    platform::ClockRandom first, second, third;
    first.SeedWith(42);
    second.SeedWith(42);
    third.SeedWith(43);
    std::vector<int> a, b, c;
    for (int i = 0; i < 20; ++i) {
        a.push_back(first.DrawIndex(1000));
        b.push_back(second.DrawIndex(1000));
        c.push_back(third.DrawIndex(1000));
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// The program's source is seeded from the clock at every reply: seeds taken at different
// moments must start different sequences, or the robot would give one answer to one question
// for ever.
TEST(ClockRandom, seeds_taken_at_different_moments_start_different_sequences) {
    std::set<std::vector<int>> sequences;
    for (int seeding = 0; seeding < 5; ++seeding) {
        platform::ClockRandom random;
        random.Seed();
        std::vector<int> draws;
        for (int i = 0; i < 8; ++i)
            draws.push_back(random.DrawIndex(1000));
        sequences.insert(draws);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(sequences.size(), 5u);
}

}  // namespace
