// The CTCP reply limit and the operator's count of requests not answered, on a hand-run clock.
#include "irc/ctcplimit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc/notethrottle.h"
#include "tests/support/manualclock.h"

namespace {

using Report = irc::NoteThrottle::Report;

// Times are in milliseconds. A reply stops counting once it is exactly 10000 ms old: after a reply
// at 0 the same user is refused at 9999 and answered at 10000. Nicks match in any letter case.
TEST(CtcpReplyLimit, one_reply_per_user_and_four_overall_in_any_ten_seconds) {
    struct Request {
        // Unsigned 32 bits, so the last case can run past the end of the range: 0xFFFFF000 lies
        // 4096 ms before the wrap, and 9999 ms later the counter reads 5903. The age must still
        // come out as 9999.
        std::uint32_t at;
        const char* nick;
        bool replied;
    };
    struct Case {
        const char* name;
        std::vector<Request> requests;
    };
    const Case cases[] = {
        {"a single request", {{0, "ann", true}}},
        {"the same user again within 10 s",
         {{0, "ann", true}, {1, "ann", false}, {9999, "ann", false}, {10000, "ann", true}}},
        {"the same user in other letters", {{0, "ann", true}, {5, "ANN", false}}},
        {"five users at once: four replies",
         {{0, "a", true}, {0, "b", true}, {0, "c", true}, {0, "d", true}, {0, "e", false}}},
        {"the window slides: a fifth user once the first reply is 10 s old",
         {{0, "a", true},
          {3000, "b", true},
          {3000, "c", true},
          {3000, "d", true},
          {9999, "e", false},
          {10000, "e", true},
          {10000, "f", false},
          {13000, "f", true}}},
        {"refused requests do not count against later ones",
         {{0, "a", true},
          {0, "a", false},
          {0, "a", false},
          {0, "a", false},
          {0, "b", true},
          {0, "c", true},
          {0, "d", true}}},
        {"the wrap of the tick counter",
         {{0xFFFFF000u, "ann", true},
          {0xFFFFF000u + 9999, "ann", false},
          {0xFFFFF000u + 10000, "ann", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        irc::CtcpReplyLimit limit;
        for (const Request& r : c.requests) {
            SCOPED_TRACE(std::to_string(r.at) + " " + r.nick);
            // The call both decides and records: a granted reply takes one of the four places, a
            // refusal takes none. So three refusals of "a" still leave places for b, c and d.
            EXPECT_EQ(limit.MayReply(r.nick, r.at), r.replied);
        }
    }
}

TEST(NoteThrottle, the_first_count_is_told_at_once_then_at_most_once_an_interval) {
    irc::NoteThrottle throttle(60000);
    EXPECT_EQ(throttle.Count("", 0), 1u);
    // No due time while nothing waits, although the interval has already begun.
    EXPECT_EQ(throttle.NextDueIn(0), std::nullopt);
    EXPECT_EQ(throttle.Count("", 10), 0u);
    EXPECT_EQ(throttle.Count("", 20, 4), 0u);
    // Five counts wait now, 1 from the second call and 4 from the third argument of the last. They
    // fall due at 60000, and 60000 - 20 leaves 59980.
    EXPECT_EQ(throttle.NextDueIn(20), 59980u);
    EXPECT_EQ(throttle.Due(59999), std::vector<Report>{});
    EXPECT_EQ(throttle.Due(60000), (std::vector<Report>{{"", 5}}));
    // Told at 60000: the next count waits for 120000.
    EXPECT_EQ(throttle.Count("", 70000), 0u);
    EXPECT_EQ(throttle.Due(119999), std::vector<Report>{});
    EXPECT_EQ(throttle.Due(120000), (std::vector<Report>{{"", 1}}));
    // Quiet for a whole interval: told at once again.
    EXPECT_EQ(throttle.Due(180000), std::vector<Report>{});
    // The interval begun at 120000 ended with nothing waiting, so the key starts afresh.
    EXPECT_EQ(throttle.Count("", 180000), 1u);
}

TEST(NoteThrottle, keys_are_counted_apart) {
    irc::NoteThrottle throttle(60000);
    EXPECT_EQ(throttle.Count("ann", 0), 1u);
    EXPECT_EQ(throttle.Count("bob", 30000), 1u);
    EXPECT_EQ(throttle.Count("ann", 30000), 0u);
    EXPECT_EQ(throttle.Count("bob", 40000, 2), 0u);
    // The nearest due time wins: ann's at 60000 comes before bob's at 90000, which leaves 20000.
    EXPECT_EQ(throttle.NextDueIn(40000), 20000u);
    EXPECT_EQ(throttle.Due(60000), (std::vector<Report>{{"ann", 1}}));
    EXPECT_EQ(throttle.NextDueIn(60000), 30000u);
    EXPECT_EQ(throttle.Due(90000), (std::vector<Report>{{"bob", 2}}));
}

TEST(ThrottledNotes, a_waiting_count_is_told_when_its_interval_has_passed) {
    testsupport::ManualClock clock;
    std::vector<Report> told;
    irc::ThrottledNotes notes(60000, clock.Timers(), clock.Ticks(),
                              [&](const std::string& key, std::size_t n) {
                                  told.push_back({key, n});
                              });
    notes.Count("ann");
    clock.Advance(1000);
    notes.Count("ann");
    notes.Count("bob");
    notes.Count("bob");
    notes.Count("ann", 3);
    EXPECT_EQ(told, (std::vector<Report>{{"ann", 1}, {"bob", 1}}));
    // Brings the clock to 60000, where ann's later counts of 1 and 3 arrive as one note of 4.
    // bob's interval began at 1000, so his note follows at 61000.
    clock.Advance(59000);
    EXPECT_EQ(told, (std::vector<Report>{{"ann", 1}, {"bob", 1}, {"ann", 4}}));
    clock.Advance(1000);
    EXPECT_EQ(told, (std::vector<Report>{{"ann", 1}, {"bob", 1}, {"ann", 4}, {"bob", 1}}));
    clock.Advance(600000);
    EXPECT_EQ(told.size(), 4u);
    // With nothing left to tell, no timer may stay behind.
    EXPECT_EQ(clock.Pending(), 0u);
}

}  // namespace
