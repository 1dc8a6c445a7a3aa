// The flood and loop rules on tick values run by hand: who is ignored, when, for how long, and
// with which memo line.
#include "app/floodguard.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {
void PrintTo(const IgnoreVerdict& v, std::ostream* out) {
    *out << "{reason " << static_cast<int>(v.reason) << ", " << v.durationMs << " ms, \""
         << v.memoLine << "\"}";
}
}  // namespace app

namespace {

using app::FloodGuard;
using app::FloodLimits;
using app::IgnoreReason;
using app::IgnoreVerdict;

// One thing that happens to the guard: a message from nick at a moment, or the robot's answer
// to nick at a moment.
struct Event {
    enum Kind { Message, Answer } kind;
    std::uint32_t at;
    const char* nick = "ann";
};
Event Msg(std::uint32_t at, const char* nick = "ann") {
    return {Event::Message, at, nick};
}
Event Ans(std::uint32_t at, const char* nick = "ann") {
    return {Event::Answer, at, nick};
}

// Four messages each answered at once and replied to within the second, as another robot does.
std::vector<Event> QuickRounds(int rounds, std::uint32_t start = 0) {
    std::vector<Event> events;
    std::uint32_t t = start;
    events.push_back(Msg(t));
    for (int r = 0; r < rounds; ++r) {
        t += 3000;  // the robot's typing delay
        events.push_back(Ans(t));
        t += 200;  // the peer answers at once
        events.push_back(Msg(t));
    }
    return events;
}

std::vector<Event> Join(std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kFloodLine = "*** ann sent more than 5 messages in 10 s: ignored for 60 s";
const std::string kRobotLine =
    "*** ann answers faster than anyone types: taken for a robot, ignored for 10 min";

TEST(FloodGuard, flooders_and_robots_are_told_apart_from_people) {
    struct Case {
        const char* name;
        FloodLimits limits;
        std::vector<Event> events;
        // The message (index into events) that brings the verdict, or -1 for none.
        int verdictAt;
        std::optional<IgnoreVerdict> verdict;
    };
    const IgnoreVerdict flood{IgnoreReason::Flood, 60000, kFloodLine};
    const IgnoreVerdict robot{IgnoreReason::Robot, 600000, kRobotLine};
    const Case cases[] = {
        {"no messages", {}, {}, -1, std::nullopt},
        {"five messages at once are the limit",
         {},
         {Msg(0), Msg(0), Msg(0), Msg(0), Msg(0)},
         -1,
         std::nullopt},
        {"the sixth within 10 s is a flood",
         {},
         {Msg(0), Msg(1), Msg(2), Msg(3), Msg(4), Msg(9999)},
         5,
         flood},
        {"the sixth after 10 s finds the first gone",
         {},
         {Msg(0), Msg(1), Msg(2), Msg(3), Msg(4), Msg(10000)},
         -1,
         std::nullopt},
        {"other users count apart",
         {},
         {Msg(0, "ann"), Msg(0, "bob"), Msg(0, "ann"), Msg(0, "bob"), Msg(0, "ann"), Msg(0, "bob"),
          Msg(0, "ann"), Msg(0, "bob"), Msg(0, "ann"), Msg(0, "bob")},
         -1,
         std::nullopt},
        {"a nick in other letters is the same user",
         {},
         {Msg(0, "ann"), Msg(0, "ANN"), Msg(0, "Ann"), Msg(0, "aNN"), Msg(0, "anN"), Msg(0, "ann")},
         5,
         flood},
        {"limits of the profile",
         {2, 3, 30},
         {Msg(0), Msg(1000), Msg(2999)},
         2,
         IgnoreVerdict{IgnoreReason::Flood, 30000,
                       "*** ann sent more than 2 messages in 3 s: ignored for 30 s"}},
        {"FloodMessages 0 ignores nobody",
         {0, 10, 60},
         Join({Msg(0), Msg(0), Msg(0), Msg(0), Msg(0), Msg(0), Msg(0)}, QuickRounds(6, 100)),
         -1,
         std::nullopt},
        {"FloodSeconds 0 counts no flood",
         {5, 0, 60},
         {Msg(0), Msg(0), Msg(0), Msg(0), Msg(0), Msg(0), Msg(0)},
         -1,
         std::nullopt},
        {"four quick replies then a slow one",
         {},
         Join(QuickRounds(4), {Ans(20000), Msg(21000), Ans(24000), Msg(24200)}),
         -1,
         std::nullopt},
        {"five quick replies make a robot", {}, QuickRounds(5), 10, robot},
        {"a reply 999 ms after the answer is quick",
         {},
         {Msg(0), Ans(3000), Msg(3999), Ans(7000), Msg(7999), Ans(11000), Msg(11999), Ans(15000),
          Msg(15999), Ans(19000), Msg(19999)},
         10,
         robot},
        {"a second message after one answer is no reply",
         {},
         {Msg(0), Ans(3000), Msg(3100), Msg(3200), Ans(6000), Msg(6100), Ans(9000), Msg(9100),
          Ans(12000), Msg(12100), Ans(15000), Msg(15100)},
         11,
         robot},
        {"answers to another user are no answers to ann",
         {},
         {Msg(0), Ans(3000, "bob"), Msg(3100), Ans(6000, "bob"), Msg(6100), Ans(9000, "bob"),
          Msg(16100), Ans(19000, "bob"), Msg(19100), Ans(22000, "bob"), Msg(22100),
          Ans(25000, "bob"), Msg(25100)},
         -1,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloodGuard guard;
        int verdictAt = -1;
        std::optional<IgnoreVerdict> verdict;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const Event& e = c.events[i];
            if (e.kind == Event::Answer) {
                guard.AnswerSent(e.nick, e.at);
                continue;
            }
            auto v = guard.MessageArrived(e.nick, e.at, c.limits);
            if (v && verdictAt < 0) {
                verdictAt = static_cast<int>(i);
                verdict = v;
            }
        }
        EXPECT_EQ(verdictAt, c.verdictAt);
        EXPECT_EQ(verdict, c.verdict);
    }
}

TEST(FloodGuard, after_a_verdict_counting_starts_afresh) {
    FloodGuard guard;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(guard.MessageArrived("ann", 0, {}));
    ASSERT_TRUE(guard.MessageArrived("ann", 0, {}));
    // Ignored from here on; when the ignoring has run out the user has five messages again.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(guard.MessageArrived("ann", 60000, {})) << i;
    EXPECT_TRUE(guard.MessageArrived("ann", 60000, {}));
}

TEST(FloodGuard, the_table_forgets_users_who_have_gone_quiet) {
    FloodGuard guard;
    for (int u = 0; u < 1000; ++u) {
        guard.MessageArrived("user" + std::to_string(u), static_cast<std::uint32_t>(u), {});
        guard.AnswerSent("user" + std::to_string(u), static_cast<std::uint32_t>(u) + 500);
    }
    EXPECT_EQ(guard.Remembered(), 1000u);
    guard.MessageArrived("late", 1000 + 10000, {});
    EXPECT_EQ(guard.Remembered(), 1u);
}

TEST(FloodGuard, the_wrap_of_the_tick_counter_keeps_the_window) {
    FloodGuard guard;
    const std::uint32_t start = 0xFFFFF000u;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(guard.MessageArrived("ann", start + static_cast<std::uint32_t>(i) * 1000, {}));
    // 5 s past the first, beyond the wrap.
    EXPECT_TRUE(guard.MessageArrived("ann", start + 5000, {}));
}

}  // namespace

// Answers that take longer to type than the flood window: each reply's message has left the
// window long before the answer goes out, and the streak of quick replies must still count. With
// the default typing speed any answer over about 33 characters takes that long.
TEST(FloodGuardLoops, a_streak_survives_answers_that_take_longer_than_the_flood_window) {
    struct Case {
        const char* name;
        bool otherUserInBetween;  // another user's message sweeps the table meanwhile
    } cases[] = {{"alone", false}, {"with another user writing meanwhile", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::FloodGuard guard;
        const app::FloodLimits limits{5, 10, 60};
        constexpr std::uint32_t kTyping = 12'000;  // longer than the 10 s window
        std::uint32_t now = 1000;
        std::optional<app::IgnoreVerdict> verdict;
        int messages = 0;
        while (!verdict && messages < 10) {
            verdict = guard.MessageArrived("loopbot", now, limits);
            ++messages;
            if (verdict)
                break;
            if (c.otherUserInBetween)
                EXPECT_EQ(guard.MessageArrived("ann", now + kTyping - 500, limits), std::nullopt);
            guard.AnswerSent("loopbot", now + kTyping);
            now += kTyping + 300;  // the reply comes 0.3 s after each answer
        }
        ASSERT_TRUE(verdict.has_value());
        EXPECT_EQ(verdict->reason, app::IgnoreReason::Robot);
        EXPECT_EQ(messages, 1 + app::FloodGuard::kQuickRepliesForRobot);
    }
}
