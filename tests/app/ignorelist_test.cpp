// The ignored users: entries that run out on the clock, nicks in any letter case.
#include "app/ignorelist.h"

#include <gtest/gtest.h>

#include "tests/support/manualclock.h"

namespace {

using app::IgnoreList;
using app::IgnoreReason;

// Every case here moves a hand-driven tick clock and then asks the list, so expiry is checked to
// the millisecond without sleeping. Ignore files a nick with a duration and a reason; the queries
// compare that entry with the clock handed over at construction.
TEST(IgnoreList, an_entry_holds_for_its_time_and_then_runs_out) {
    testsupport::ManualClock clock;
    IgnoreList ignored(clock.Ticks());
    ignored.Ignore("ann", 60000, IgnoreReason::Flood);

    EXPECT_EQ(ignored.ReasonNow("ann"), IgnoreReason::Flood);
    EXPECT_EQ(ignored.RemainingMs("ann"), 60000u);
    clock.Advance(59999);
    EXPECT_TRUE(ignored.IgnoredNow("ann"));
    EXPECT_EQ(ignored.RemainingMs("ann"), 1u);
    // The end is exclusive: at 59999 ms there is 1 ms left, at 60000 the entry has stopped holding
    // and the remainder is 0.
    clock.Advance(1);
    EXPECT_FALSE(ignored.IgnoredNow("ann"));
    EXPECT_EQ(ignored.RemainingMs("ann"), 0u);
    EXPECT_FALSE(ignored.IgnoredNow("bob"));
}

TEST(IgnoreList, nicks_compare_in_any_letter_case) {
    testsupport::ManualClock clock;
    IgnoreList ignored(clock.Ticks());
    ignored.Ignore("Ann\xC4", 1000, IgnoreReason::Operator);

    // In Latin-1 the bytes C4 and E4 are one letter in upper and lower case, so folding ASCII
    // alone would miss this match.
    EXPECT_TRUE(ignored.IgnoredNow("aNN\xE4"));
    EXPECT_TRUE(ignored.StopIgnoring("ANN\xC4"));
    EXPECT_FALSE(ignored.IgnoredNow("Ann\xC4"));
    EXPECT_FALSE(ignored.StopIgnoring("ann\xE4"));
}

TEST(IgnoreList, a_new_entry_replaces_the_old_one) {
    testsupport::ManualClock clock;
    IgnoreList ignored(clock.Ticks());
    ignored.Ignore("ann", 600000, IgnoreReason::Robot);
    // The later call wins even though it is shorter; the ten minutes are not kept as a minimum.
    ignored.Ignore("ann", 1000, IgnoreReason::Operator);

    EXPECT_EQ(ignored.ReasonNow("ann"), IgnoreReason::Operator);
    clock.Advance(1000);
    EXPECT_FALSE(ignored.IgnoredNow("ann"));
}

TEST(IgnoreList, the_wrap_of_the_tick_counter_does_not_end_or_lengthen_an_entry) {
    testsupport::ManualClock clock;
    clock.Advance(0xFFFFFF00u);  // just before the wrap
    IgnoreList ignored(clock.Ticks());
    // The entry ends at 0xFFFFFF00 + 0x200, which wraps to 0x100. Comparing that end directly with
    // the current tick would let the entry run out at once.
    ignored.Ignore("ann", 0x200, IgnoreReason::Flood);

    clock.Advance(0x1FF);  // past the wrap
    EXPECT_TRUE(ignored.IgnoredNow("ann"));
    clock.Advance(1);
    EXPECT_FALSE(ignored.IgnoredNow("ann"));
}

}  // namespace
