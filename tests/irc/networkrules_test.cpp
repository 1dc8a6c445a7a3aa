// The small rules of today's networks, events in and decisions out: the bot mode's letter and its
// confirmation, the strict-transport policy, and the pace after a flood kill.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "irc/botmode.h"
#include "irc/floodkillpace.h"
#include "irc/stspolicy.h"

namespace {

// Each row gets a fresh BotMode and one call order: the support tokens first, then the line to
// send, then our own mode changes. The letter is case-sensitive, so after BOT=b a "+B" confirms
// nothing and only "+b" does. While no letter is known, a "+B" changes nothing either.
TEST(BotMode, the_letter_of_the_server_is_set_once_and_confirmed_by_its_echo) {
    struct Case {
        const char* name;
        std::vector<std::string> tokens;
        std::string setLine;
        std::vector<std::string> modes;  // our own mode changes, in order
        // Runs in step with modes: entry i is what OnOwnModes must return for modes[i], so both
        // lists need the same length. True means that the confirmed state flipped, which is why
        // "-B" after "+B" is true as well.
        std::vector<bool> changed;
        bool confirmed;
    } cases[] = {
        {"null: the server names no bot mode", {"CHANTYPES=#"}, "", {"+B"}, {false}, false},
        {"the usual: set and confirmed", {"BOT=B"}, "MODE bot +B", {"+iB"}, {true}, true},
        {"another letter", {"BOT=b"}, "MODE bot +b", {"+B", "+b"}, {false, true}, true},
        {"taken back in a later 005", {"BOT=B", "-BOT"}, "", {"+B"}, {false}, false},
        {"a value that is no letter", {"BOT=*"}, "", {}, {}, false},
        {"a value of two letters", {"BOT=BB"}, "", {}, {}, false},
        {"confirmed and then taken off",
         {"BOT=B"},
         "MODE bot +B",
         {"+B", "-B", "+i"},
         {true, true, false},
         false},
        {"a mode string with parameters", {"BOT=B"}, "MODE bot +B", {"+sB +cC"}, {true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        irc::BotMode mode;
        for (const std::string& token : c.tokens)
            mode.OnSupportToken(token);
        EXPECT_EQ(mode.SetLine("bot"), c.setLine);
        EXPECT_EQ(mode.SetLine("bot"), "");  // once per connection
        for (std::size_t i = 0; i < c.modes.size(); ++i)
            EXPECT_EQ(mode.OnOwnModes(c.modes[i]), c.changed[i]) << c.modes[i];
        EXPECT_EQ(mode.Confirmed(), c.confirmed);
        mode.Reset();
        EXPECT_FALSE(mode.Confirmed());
        // Reset does not bring the line back. With no new BOT token SetLine stays empty, even in
        // the rows where a letter was known before.
        EXPECT_EQ(mode.SetLine("bot"), "");
    }
}

// A missing part and a zero are different results: "duration=0" must come out as 0, because
// DecideSts forgets the policy on it, while "port=0" is dropped as if it had not been there. A bad
// part does not spoil the others.
TEST(StsPolicy, the_value_reads_port_and_duration) {
    struct Case {
        const char* name;
        std::string value;
        irc::StsValue want;
    } cases[] = {
        {"null", "", {}},
        {"port", "port=6697", {6697, std::nullopt}},
        {"duration", "duration=300", {std::nullopt, 300}},
        {"both and others", "duration=600,preload,port=6697", {6697, 600}},
        {"port 0 and beyond 65535 are left out", "port=0,port=70000", {}},
        {"signs and letters are left out", "port=+6697,duration=-1,duration=1h", {}},
        {"duration 0 takes the policy back", "duration=0", {std::nullopt, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(irc::ParseStsValue(c.value), c.want);
    }
}

TEST(StsPolicy, plain_text_moves_to_tls_and_tls_keeps_the_policy) {
    // A fixed time in seconds, so that the end of a stored policy can be worked out: 300 seconds
    // from here is 1700000300.
    constexpr std::int64_t kNow = 1700000000;
    using D = irc::StsDecision;
    struct Case {
        const char* name;
        std::string value;
        bool tls;
        D want;
    } cases[] = {
        {"plain with a port: upgrade", "port=6697,duration=300", false, {D::kUpgrade, {6697, 0}}},
        {"plain without a port: nothing (a duration on plain text is anybody's)",
         "duration=300",
         false,
         {}},
        {"TLS with a duration: kept with its end",
         "duration=300,port=7000",
         true,
         {D::kStore, {6697, kNow + 300}}},
        {"TLS without a duration: nothing", "port=7000", true, {}},
        {"TLS with duration 0: forgotten", "duration=0", true, {D::kForget, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 6697 is the port of the connection in use. The row with "duration=300,port=7000" over
        // TLS shows that this port is stored and not the 7000 in the value.
        EXPECT_EQ(irc::DecideSts(irc::ParseStsValue(c.value), c.tls, 6697, kNow), c.want);
    }
}

// The end is exclusive: a policy ending at 1700000300 holds one second before and no longer at
// that second.
TEST(StsPolicy, a_stored_policy_reads_back_and_holds_until_its_end) {
    const irc::StoredSts policy{6697, 1700000300};
    EXPECT_EQ(irc::FormatStoredSts(policy), "6697 1700000300");
    EXPECT_EQ(irc::ParseStoredSts("6697 1700000300"), policy);
    EXPECT_TRUE(policy.Holds(1700000299));
    EXPECT_FALSE(policy.Holds(1700000300));
    // The reader is strict: a missing end, port 0, letters, a port above 65535 and a second blank
    // between the numbers each give no policy instead of a half-read one.
    for (const char* damaged : {"", "6697", "0 5", "6697 x", "x 5", "70000 5", "6697  5"})
        EXPECT_EQ(irc::ParseStoredSts(damaged), std::nullopt) << damaged;
}

TEST(FloodKillPace, the_reasons_of_a_flood_kill) {
    struct Case {
        const char* reason;
        bool flood;
    } cases[] = {
        {"", false},
        {":Closing Link: bot[127.0.0.1] (Excess Flood)", true},
        {"Closing link: (RecvQ exceeded)", true},
        {"SendQ exceeded", true},
        {"Killed (flooding)", true},
        {":Closing Link: bot (Quit: Client Quit)", false},
        {"Ping timeout: 240 seconds", false},
    };
    // The wording may stand anywhere in the reason, with or without the leading colon of the raw
    // line.
    for (const Case& c : cases)
        EXPECT_EQ(irc::IsFloodKill(c.reason), c.flood) << c.reason;
}

TEST(FloodKillPace, the_next_connection_is_slower_until_an_hour_without_a_kill) {
    constexpr std::uint32_t kHour = irc::FloodKillPace::kRecoveryMs;
    const irc::SendPace usual{5, 1000};
    // The usual pace halved: burst 5 / 2 rounds down to 2, and the interval doubles from 1000 to
    // 2000 ms.
    const irc::SendPace half{2, 2000};
    irc::FloodKillPace pace;
    std::uint32_t now = 1000;
    bool recovered = false;
    // Moves the shared clock forward before asking, so the order of the calls below matters; at(0)
    // asks again without letting time pass.
    const auto at = [&](std::uint32_t ms) {
        now += ms;
        const irc::SendPace p = pace.Adjust(usual, now, &recovered);
        return std::pair(p.burst, p.intervalMs);
    };
    const auto pair = [](const irc::SendPace& p) { return std::pair(p.burst, p.intervalMs); };

    EXPECT_FALSE(pace.OnConnected(now));
    EXPECT_EQ(at(0), pair(usual));
    EXPECT_FALSE(pace.OnServerReason("Closing Link: (Ping timeout)"));
    EXPECT_TRUE(pace.OnServerReason("Closing Link: (Excess Flood)"));
    EXPECT_FALSE(pace.OnServerReason("Closing Link: (Excess Flood)"));  // told once
    // The killed connection itself is over; the pace changes with the next one.
    EXPECT_EQ(at(0), pair(usual));
    pace.OnDisconnected();
    // True says that this connection runs at the slower pace. The kill reported earlier takes
    // effect here.
    EXPECT_TRUE(pace.OnConnected(now));
    EXPECT_EQ(at(0), pair(half));
    EXPECT_EQ(at(kHour - 1), pair(half));
    EXPECT_FALSE(recovered);
    // Reconnected before the hour was up: the hour starts again.
    pace.OnDisconnected();
    EXPECT_TRUE(pace.OnConnected(now));
    // By now almost two hours have passed since the first slow connection, yet the pace is still
    // halved: the hour counts from the latest OnConnected.
    EXPECT_EQ(at(kHour - 1), pair(half));
    EXPECT_EQ(at(1), pair(usual));
    EXPECT_TRUE(recovered);
    EXPECT_EQ(at(1), pair(usual));
    // Adjust writes the flag on every call here, so the recovery is told by one call and the next
    // one sets it back to false.
    EXPECT_FALSE(recovered);
    pace.OnDisconnected();
    EXPECT_FALSE(pace.OnConnected(now));
}

TEST(FloodKillPace, halving_keeps_at_least_one_line_and_leaves_no_pacing_alone) {
    irc::FloodKillPace pace;
    pace.OnServerReason("Excess Flood");
    pace.OnConnected(0);
    // Burst 1 / 2 would round down to 0 and let nothing through, so it is held at 1; the interval
    // still doubles to 1000.
    const irc::SendPace one = pace.Adjust({1, 500}, 0);
    EXPECT_EQ(one.burst, 1);
    EXPECT_EQ(one.intervalMs, 1000);
    // An interval of 0 means no pacing. Doubling it would change nothing, and the burst stays 5
    // instead of dropping to 2.
    const irc::SendPace off = pace.Adjust({5, 0}, 0);
    EXPECT_EQ(off.burst, 5);
    EXPECT_EQ(off.intervalMs, 0);
}

}  // namespace
