// The reconnect cycle as events in and actions out: the actions each event gives, and whole
// cycles carried out the way the robot's core carries them out, on a pretend client and a clock
// run by hand (waits, tries, what the operator reads, Offline in the middle, a port corrected
// while reconnecting, the channels and the nick taken up again).
#include "app/reconnector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/error.h"
#include "profiles/profilefile.h"
#include "tests/support/manualclock.h"
#include "tests/support/settingsmap.h"

namespace {

using profiles::Setting;
using R = app::Reconnector;
using Lines = std::vector<std::string>;

// Draws the middle of every range, so every wait is its nominal length.
class MiddleDraw : public platform::RandomSource {
  public:
    void Seed() override {}
    // Half of n, rounded down, is below n for every positive n, so the result is a valid index.
    int DrawIndex(int n) override { return n / 2; }
};

std::string TimerName(R::Timer timer) {
    return timer == R::Timer::Countdown ? "countdown" : "nick retry";
}

// One action as a readable line, so that a failed comparison shows both sides.
struct Describe {
    // One overload for each kind of action. std::visit needs an answer for all of them, so a new
    // kind of action without an overload here does not compile.
    std::string operator()(const R::Connect&) const { return "connect"; }
    // The key stands in brackets and is left out when empty: "#a" with the key "secret" and "#b"
    // without one give "join #a(secret) #b".
    std::string operator()(const R::JoinChannels& join) const {
        std::string line = "join";
        for (const R::Channel& channel : join.channels)
            line += " " + channel.name + (channel.key.empty() ? "" : "(" + channel.key + ")");
        return line;
    }
    std::string operator()(const R::AskForNick& ask) const { return "ask for nick " + ask.nick; }
    std::string operator()(const R::Memo& memo) const { return "memo " + memo.line; }
    std::string operator()(const R::Status& status) const { return "status " + status.text; }
    std::string operator()(const R::StartTimer& start) const {
        return "start " + TimerName(start.timer) + " " + std::to_string(start.ms);
    }
    std::string operator()(const R::StopTimer& stop) const {
        return "stop " + TimerName(stop.timer);
    }
    std::string operator()(const R::Busy& busy) const {
        return std::string("busy ") + (busy.on ? "on" : "off");
    }
};

// Keeps the order of the actions, so the tests that compare these lines also fix the order in
// which things are to be done.
Lines Described(const R::Actions& actions) {
    Lines lines;
    for (const R::Action& action : actions)
        lines.push_back(std::visit(Describe{}, action));
    return lines;
}

// AutoReconnect is not set here, yet the tests with these settings do reconnect. What the map
// gives for it must therefore be TRUE, the only value that switches reconnecting on.
testsupport::SettingsMap LoopbackSettings() {
    return {
        {Setting::Server, "127.0.0.1"}, {Setting::Port, "6667"}, {Setting::NickName, "Parlomat"}};
}

// The reconnector alone, with the settings in memory and time run by hand.
struct Core {
    // The order of the members matters: the reconnector is built from the settings and the clock,
    // and members are initialised in the order they are declared.
    testsupport::SettingsMap settings = LoopbackSettings();
    testsupport::ManualClock clock;
    R reconnector{settings, clock.Ticks(), std::make_shared<MiddleDraw>()};

    // No timer runs here: a "start countdown" action is only compared, and the test itself plays
    // the timer that fires. The time is added to the clock, so it counts from the previous call.
    // The last two arguments say that there is no connection and no nick.
    Lines CountdownFiresAfter(std::uint32_t ms) {
        clock.Advance(ms);
        return Described(reconnector.TimerFired(R::Timer::Countdown, false, ""));
    }
};

TEST(ReconnectorActions, a_loss_shows_the_first_wait_and_counts_it_down_to_a_try) {
    Core core;
    core.reconnector.Online();
    // The stop comes first because a nick retry left over from the lost connection has nothing to
    // ask on any more. The text names the full wait of 2 s, but the timer is started for 1 s only,
    // so that the status can count down.
    EXPECT_EQ(Described(core.reconnector.ConnectionLost()),
              (Lines{"stop nick retry", "busy on", "memo *** Reconnecting in 2 s (try 1)",
                     "status Reconnecting in 2 s (try 1)", "start countdown 1000"}));
    EXPECT_TRUE(core.reconnector.Reconnecting());
    EXPECT_EQ(core.CountdownFiresAfter(1'000),
              (Lines{"status Reconnecting in 1 s (try 1)", "start countdown 1000"}));
    EXPECT_EQ(core.CountdownFiresAfter(1'000),
              (Lines{"status Reconnecting (try 1)",
                     "memo *** Reconnecting to 127.0.0.1 port 6667 (try 1)", "connect"}));
    EXPECT_EQ(
        Described(core.reconnector.TryConnected()),
        (Lines{"memo *** Reconnected to 127.0.0.1 port 6667 (try 1)", "status ", "busy off"}));
    EXPECT_FALSE(core.reconnector.Reconnecting());
    // A successful try does not set the count back. That happens only when a connection has lasted
    // long enough, so a line that keeps dropping does not get the short first wait again and
    // again.
    EXPECT_EQ(core.reconnector.NextTry(), 2);
}

TEST(ReconnectorActions, the_countdown_wakes_at_each_whole_second_left) {
    struct Case {
        const char* name;
        std::uint32_t after;  // ms after the loss when the countdown fires
        Lines actions;
    };
    // The first wait ends 2000 ms after the loss. At 250 there are 1750 left, shown rounded up as
    // 2 s, and 750 more bring the clock to the next whole second. At 1000 exactly one second is
    // left. At 2500 the end has passed, so the try begins without another wait.
    const Case cases[] = {
        {"early by a part of a second: the rest of it",
         250,
         {"status Reconnecting in 2 s (try 1)", "start countdown 750"}},
        {"a whole second left",
         1'000,
         {"status Reconnecting in 1 s (try 1)", "start countdown 1000"}},
        {"late: the try at once",
         2'500,
         {"status Reconnecting (try 1)", "memo *** Reconnecting to 127.0.0.1 port 6667 (try 1)",
          "connect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A core for each case, so that its clock starts at 0 and the times in the table count
        // from the loss.
        Core core;
        core.reconnector.Online();
        core.reconnector.ConnectionLost();
        EXPECT_EQ(core.CountdownFiresAfter(c.after), c.actions);
    }
}

TEST(ReconnectorActions, a_failed_try_is_told_with_where_and_why_and_the_next_wait_follows) {
    Core core;
    core.reconnector.Online();
    core.reconnector.ConnectionLost();
    // One jump over the whole wait, instead of second by second, starts try 1. Its actions are not
    // looked at here.
    core.CountdownFiresAfter(2'000);
    // The wait doubles from 2 s to 4 s and the try number goes up. There is no "busy" action,
    // because the robot has been busy since the loss and stays so.
    EXPECT_EQ(Described(core.reconnector.TryFailed("Connection refused")),
              (Lines{"memo *** Try 1 to 127.0.0.1 port 6667 failed: Connection refused",
                     "memo *** Reconnecting in 4 s (try 2)", "status Reconnecting in 4 s (try 2)",
                     "start countdown 1000"}));
    EXPECT_TRUE(core.reconnector.Reconnecting());
}

TEST(ReconnectorActions, offline_stops_both_timers_and_says_so_only_while_reconnecting) {
    struct Case {
        const char* name;
        bool lost;
        Lines actions;
    };
    // The two stops are given in both cases, since stopping a timer that does not run does no
    // harm. The status, the busy sign and the memo line change only if a reconnect was under way
    // to be ended.
    const Case cases[] = {
        {"while waiting",
         true,
         {"stop countdown", "stop nick retry", "status ", "busy off",
          "memo *** Reconnecting stopped"}},
        {"while online", false, {"stop countdown", "stop nick retry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core core;
        core.reconnector.Online();
        if (c.lost)
            core.reconnector.ConnectionLost();
        EXPECT_EQ(Described(core.reconnector.Offline()), c.actions);
        EXPECT_FALSE(core.reconnector.Reconnecting());
        // A countdown that fires all the same starts nothing.
        EXPECT_EQ(core.CountdownFiresAfter(60'000), Lines{});
    }
}

TEST(ReconnectorActions, the_nick_is_asked_for_only_while_connected_under_another_nick) {
    struct Case {
        const char* name;
        bool connected;
        const char* currentNick;
        Lines actions;
    };
    // A firing that still finds the wrong nick asks and starts the timer once more, which is how
    // the asking repeats. The two cases with no actions start nothing, and so end the repetition.
    const Case cases[] = {
        {"stuck with the fallback",
         true,
         "Parlomat_",
         {"ask for nick Parlomat", "start nick retry 60000"}},
        {"the nick is ours again", true, "Parlomat", {}},
        {"no connection to ask on", false, "Parlomat_", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core core;
        core.reconnector.Online();
        core.reconnector.ConnectionLost();
        core.CountdownFiresAfter(2'000);
        core.reconnector.TryConnected();
        // The greeting came under "Parlomat_" while the settings say "Parlomat", so the retry is
        // started. No join goes with it because this core never entered a channel.
        EXPECT_EQ(Described(core.reconnector.GreetingEnded("Parlomat_")),
                  Lines{"start nick retry 60000"});
        EXPECT_EQ(
            Described(core.reconnector.TimerFired(R::Timer::NickRetry, c.connected, c.currentNick)),
            c.actions);
    }
}

// A settings reader that fails once the test says so, like a profile file that can no longer be
// read.
class FailingSettings : public profiles::SettingsReader {
  public:
    std::string Read(Setting setting) const override {
        if (failing)
            throw platform::Error("File not found");
        return map.Read(setting);
    }
    testsupport::SettingsMap map = LoopbackSettings();
    bool failing = false;
};

TEST(ReconnectorActions, settings_that_cannot_be_read_fail_the_try_like_a_refused_connection) {
    FailingSettings settings;
    testsupport::ManualClock clock;
    R reconnector(settings, clock.Ticks(), std::make_shared<MiddleDraw>());
    reconnector.Online();
    reconnector.ConnectionLost();
    // Switched on only after the loss, so that the cycle starts normally and the failure falls
    // into the try.
    settings.failing = true;
    clock.Advance(2'000);
    // Neither server nor port could be read, so both are empty in the line, which explains the
    // doubled spaces. There is no "connect" among the actions: the try ends before it reaches the
    // client, and the next wait follows as after any failed try.
    EXPECT_EQ(Described(reconnector.TimerFired(R::Timer::Countdown, false, "")),
              (Lines{"memo *** Try 1 to  port  failed: File not found",
                     "memo *** Reconnecting in 4 s (try 2)", "status Reconnecting in 4 s (try 2)",
                     "start countdown 1000"}));
}

// The reconnector's answers carried out as the robot's core carries them out, against a pretend
// client on a clock run by hand. A connect reads the settings as Online's steps do and gets
// through unless the test has the server refuse it.
class StandIn {
  public:
    // Tests change these settings while the reconnector is at work, and it must see the new values
    // at its next try. Declared before the reconnector, like the clock, because both are handed to
    // it when it is built.
    testsupport::SettingsMap settings = LoopbackSettings();
    testsupport::ManualClock clock;
    R reconnector{settings, clock.Ticks(), std::make_shared<MiddleDraw>()};

    // What the operator reads.
    Lines memo;
    Lines status;
    std::vector<bool> busy;
    // What the client did: the clock time of every connect begun, the port of every connection
    // opened, the JOIN and NICK lines sent after the registration.
    std::vector<std::uint32_t> tries;
    std::vector<std::int32_t> connections;
    Lines sent;

    bool connected = false;
    std::string currentNick;
    std::string refusal;  // not empty: the server refuses connections with this error

    // Online's steps after its buttons: the settings, then the connect.
    void Connect() {
        // Noted before the settings are read, whereas a connection is noted after the port is
        // known. A port that is no number therefore counts as a try but not as a connection; one
        // that the server refuses counts as both.
        tries.push_back(clock.Now());
        const std::string nick = settings.Read(Setting::NickName);
        const std::int32_t port = settings.ReadWholeNumber(Setting::Port);
        connections.push_back(port);
        if (!refusal.empty())
            throw platform::Error(refusal);
        // Reached only if nothing above threw, so after a failed try the client still counts as
        // not connected.
        connected = true;
        currentNick = nick;
    }
    // The operator's Online, which succeeded.
    void GoOnline() {
        // If this throws, the reconnector is never told of an Online, just as when the operator's
        // attempt fails.
        Connect();
        Carry(reconnector.Online());
    }
    void Lose() {
        // Set before the actions are carried out, so that a timer they start cannot find the old
        // connection still marked as open.
        connected = false;
        Carry(reconnector.ConnectionLost());
    }
    // Online, then the server goes away and refuses the tries until a test lets it back.
    void LoseToARefusingServer() {
        // The refusal is set only after this, since it would make the operator's own connect throw
        // as well.
        GoOnline();
        refusal = "Connection refused";
        Lose();
    }
    // Carries out the actions in their order. A connect is answered at once with success or
    // failure, and the actions that follow from it are carried out by a call from within this one,
    // so a whole cycle runs through here and through the timers.
    void Carry(const R::Actions& actions) {
        for (const R::Action& action : actions) {
            if (const auto* memoLine = std::get_if<R::Memo>(&action)) {
                memo.push_back(memoLine->line);
            } else if (const auto* text = std::get_if<R::Status>(&action)) {
                status.push_back(text->text);
            } else if (const auto* on = std::get_if<R::Busy>(&action)) {
                busy.push_back(on->on);
            } else if (const auto* start = std::get_if<R::StartTimer>(&action)) {
                // The timer's kind is copied into the function because the action it comes from is
                // gone by the time the timer fires. The connection and the nick are read through
                // this at that later moment, so the reconnector hears how things stand then.
                TimerFor(start->timer).Start(start->ms, [this, timer = start->timer] {
                    Carry(reconnector.TimerFired(timer, connected, currentNick));
                });
            } else if (const auto* stop = std::get_if<R::StopTimer>(&action)) {
                TimerFor(stop->timer).Stop();
            } else if (const auto* join = std::get_if<R::JoinChannels>(&action)) {
                for (const R::Channel& channel : join->channels)
                    sent.push_back("JOIN " + channel.name +
                                   (channel.key.empty() ? "" : " " + channel.key));
            } else if (const auto* ask = std::get_if<R::AskForNick>(&action)) {
                sent.push_back("NICK " + ask->nick);
            } else if (std::holds_alternative<R::Connect>(action)) {
                // Both a setting that cannot be read and a refusal by the server arrive here as
                // exceptions, and their text becomes the reason in the memo line.
                try {
                    Connect();
                } catch (const std::exception& error) {
                    Carry(reconnector.TryFailed(error.what()));
                    return;
                }
                Carry(reconnector.TryConnected());
            }
        }
    }
    bool MemoHas(const std::string& line) const {
        return std::find(memo.begin(), memo.end(), line) != memo.end();
    }
    // Memo lines from index `from` on.
    Lines MemoFrom(std::size_t from) const {
        // The start is limited to the size of the memo, so an index beyond the end gives no lines
        // instead of an invalid range. With three lines, an index of 1 gives the last two.
        return Lines(memo.begin() + static_cast<long>(std::min(from, memo.size())), memo.end());
    }
    // Counts only requests for the configured nick, not for the fallback.
    long NickRequests() const { return std::count(sent.begin(), sent.end(), "NICK Parlomat"); }

  private:
    platform::Timer& TimerFor(R::Timer timer) {
        return timer == R::Timer::Countdown ? *countdown_ : *nickRetry_;
    }
    // Timers() gives a function that makes timers, and the second pair of brackets calls it. Both
    // timers stand after the clock they come from, so they are destroyed before it.
    std::unique_ptr<platform::Timer> countdown_ = clock.Timers()();
    std::unique_ptr<platform::Timer> nickRetry_ = clock.Timers()();
};

TEST(Reconnector, a_lost_connection_is_back_after_the_first_wait) {
    StandIn rig;
    rig.GoOnline();
    rig.Lose();
    EXPECT_EQ(rig.busy, std::vector<bool>{true});
    EXPECT_EQ(rig.memo, Lines{"*** Reconnecting in 2 s (try 1)"});
    EXPECT_EQ(rig.status.back(), "Reconnecting in 2 s (try 1)");
    rig.clock.Advance(1'000);
    EXPECT_EQ(rig.status.back(), "Reconnecting in 1 s (try 1)");
    // One second into the wait there is still only the connection from GoOnline; the second one
    // comes at 2000 ms.
    EXPECT_EQ(rig.connections.size(), 1u);
    rig.clock.Advance(1'000);
    ASSERT_EQ(rig.connections.size(), 2u);
    EXPECT_TRUE(rig.connected);
    EXPECT_EQ(rig.tries, (std::vector<std::uint32_t>{0, 2'000}));
    EXPECT_EQ(rig.MemoFrom(1), (Lines{"*** Reconnecting to 127.0.0.1 port 6667 (try 1)",
                                      "*** Reconnected to 127.0.0.1 port 6667 (try 1)"}));
    EXPECT_EQ(rig.status.back(), "");  // the usual status text again
    EXPECT_EQ(rig.busy, (std::vector<bool>{true, false}));
    EXPECT_FALSE(rig.reconnector.Reconnecting());
}

TEST(Reconnector, failed_tries_wait_longer_each_time_and_say_where_and_why) {
    StandIn rig;
    rig.LoseToARefusingServer();
    // The waits add up to the times below: tries at 2000, 6000 and 14000 ms, the 0 in front being
    // the operator's own Online. At the end the fourth wait, of 16 s, has just begun.
    rig.clock.Advance(2'000 + 4'000 + 8'000);
    EXPECT_EQ(rig.tries, (std::vector<std::uint32_t>{0, 2'000, 6'000, 14'000}));
    EXPECT_EQ(
        rig.memo,
        (Lines{"*** Reconnecting in 2 s (try 1)", "*** Reconnecting to 127.0.0.1 port 6667 (try 1)",
               "*** Try 1 to 127.0.0.1 port 6667 failed: Connection refused",
               "*** Reconnecting in 4 s (try 2)", "*** Reconnecting to 127.0.0.1 port 6667 (try 2)",
               "*** Try 2 to 127.0.0.1 port 6667 failed: Connection refused",
               "*** Reconnecting in 8 s (try 3)", "*** Reconnecting to 127.0.0.1 port 6667 (try 3)",
               "*** Try 3 to 127.0.0.1 port 6667 failed: Connection refused",
               "*** Reconnecting in 16 s (try 4)"}));
    EXPECT_EQ(rig.status.back(), "Reconnecting in 16 s (try 4)");
    EXPECT_EQ(rig.busy, std::vector<bool>{true});  // no flicker between the tries
}

TEST(Reconnector, offline_during_a_wait_sends_nothing_more_and_tries_no_more) {
    struct Case {
        const char* name;
        std::uint32_t into;  // ms into the reconnecting when the operator presses Offline
    };
    // 1500 lies before try 1 at 2000 ms. 3000 lies between try 1 and try 2, which would come at
    // 6000 ms.
    const Case cases[] = {
        {"in the first wait", 1'500},
        {"in the wait after a failed try", 3'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn rig;
        rig.LoseToARefusingServer();
        rig.clock.Advance(c.into);
        // The counts are taken before Offline, so the checks after an hour show that nothing was
        // added except the one memo line.
        const std::size_t tries = rig.tries.size();
        const std::size_t sent = rig.sent.size();
        const std::size_t memo = rig.memo.size();
        rig.Carry(rig.reconnector.Offline());
        EXPECT_EQ(rig.MemoFrom(memo), Lines{"*** Reconnecting stopped"});
        EXPECT_EQ(rig.status.back(), "");
        EXPECT_EQ(rig.busy.back(), false);
        rig.clock.Advance(3'600'000);
        EXPECT_EQ(rig.tries.size(), tries);
        EXPECT_EQ(rig.sent.size(), sent);
        EXPECT_EQ(rig.memo.size(), memo + 1);
        // No timer is left running, so nothing could happen later than the hour tried here either.
        EXPECT_EQ(rig.clock.Pending(), 0u);
    }
}

TEST(Reconnector, a_port_corrected_in_the_profile_counts_from_the_next_try) {
    StandIn rig;
    rig.GoOnline();
    rig.settings.Set(Setting::Port, "6668");  // wrong, and nothing listens there
    rig.refusal = "Connection refused";
    rig.Lose();
    // The settings are read when the try begins, not when the connection was lost or first made,
    // so try 1 already goes to the wrong port.
    rig.clock.Advance(2'000);
    EXPECT_EQ(rig.connections.back(), 6668);
    EXPECT_TRUE(rig.MemoHas("*** Try 1 to 127.0.0.1 port 6668 failed: Connection refused"));
    // The operator corrects the port in the options while the robot waits.
    rig.settings.Set(Setting::Port, "6667");
    rig.refusal.clear();
    // The wait after the failed try 1 is 4 s, which brings the clock to try 2.
    rig.clock.Advance(4'000);
    EXPECT_EQ(rig.connections.back(), 6667);
    EXPECT_TRUE(rig.connected);
    EXPECT_EQ(rig.memo.back(), "*** Reconnected to 127.0.0.1 port 6667 (try 2)");
}

TEST(Reconnector, a_port_that_is_no_number_is_a_failed_try_like_any_other) {
    StandIn rig;
    rig.GoOnline();
    rig.settings.Set(Setting::Port, "66x7");
    rig.Lose();
    rig.clock.Advance(2'000);
    // Only the connection from GoOnline: the try failed while reading the port, before one was
    // opened. The memo line still names the port as it is stored, "66x7".
    EXPECT_EQ(rig.connections.size(), 1u);
    EXPECT_TRUE(rig.MemoHas(
        "*** Try 1 to 127.0.0.1 port 66x7 failed: IRC/Port: '66x7' is not a valid integer value "
        "(accepted: a whole number from 1 to 65535)"));
    EXPECT_TRUE(rig.reconnector.Reconnecting());
}

TEST(Reconnector, any_setting_but_TRUE_leaves_the_robot_offline_as_before) {
    // The value is compared exactly, so "true" in small letters and an empty value also leave
    // reconnecting off.
    for (const char* value : {"FALSE", "true", "", "1", "yes"}) {
        SCOPED_TRACE(std::string("AutoReconnect=\"") + value + "\"");
        StandIn rig;
        rig.settings.Set(Setting::AutoReconnect, value);
        rig.GoOnline();
        rig.Lose();
        rig.clock.Advance(3'600'000);
        EXPECT_EQ(rig.connections.size(), 1u);
        EXPECT_TRUE(rig.memo.empty());
        EXPECT_TRUE(rig.busy.empty());
        EXPECT_FALSE(rig.reconnector.Reconnecting());
    }
}

TEST(Reconnector, switching_it_off_while_waiting_stops_before_the_next_try) {
    StandIn rig;
    rig.GoOnline();
    rig.Lose();
    rig.settings.Set(Setting::AutoReconnect, "FALSE");
    // With the waits of 2, 4, 8 and 16 s there would have been tries at 2, 6, 14 and 30 s within
    // this minute. None is made, since the setting is looked at again before a try.
    rig.clock.Advance(60'000);
    EXPECT_EQ(rig.connections.size(), 1u);
    EXPECT_EQ(rig.memo.back(), "*** Reconnecting stopped");
    EXPECT_FALSE(rig.reconnector.Reconnecting());
}

TEST(Reconnector, losses_before_online_succeeded_or_after_offline_are_left_alone) {
    struct Case {
        const char* name;
        bool online;
        bool offline;
    };
    // In the first case the client connects but the reconnector never hears of an Online; in the
    // second it hears of Online and then of Offline. In both it has no reason to bring the
    // connection back.
    const Case cases[] = {
        {"a connection that Online never confirmed", false, false},
        {"a connection the operator took offline", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn rig;
        rig.Connect();
        if (c.online)
            rig.Carry(rig.reconnector.Online());
        if (c.offline)
            rig.Carry(rig.reconnector.Offline());
        rig.Lose();
        rig.clock.Advance(3'600'000);
        EXPECT_EQ(rig.connections.size(), 1u);
        EXPECT_TRUE(rig.memo.empty());
    }
}

TEST(Reconnector, a_connection_that_lasted_five_minutes_starts_the_waits_afresh) {
    struct Case {
        const char* name;
        std::uint32_t online;
        const char* wait;
    };
    // The limit is 300000 ms and counts from the limit itself, one millisecond less being too
    // short. It is measured from the reconnect at 6000 ms, not from the first Online: in the first
    // case the clock stands at 305999 at the loss, and the waits still go on growing.
    const Case cases[] = {
        {"lost again soon: the waits go on growing", 299'999, "*** Reconnecting in 8 s (try 3)"},
        {"lost after five minutes: the first wait again", 300'000,
         "*** Reconnecting in 2 s (try 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn rig;
        rig.LoseToARefusingServer();
        rig.clock.Advance(2'000);  // try 1 fails
        rig.refusal.clear();
        rig.clock.Advance(4'000);  // try 2 gets through
        ASSERT_FALSE(rig.reconnector.Reconnecting());
        rig.clock.Advance(c.online);
        rig.Lose();
        EXPECT_EQ(rig.memo.back(), c.wait);
    }
}

TEST(Reconnector, after_a_reconnect_the_greeting_end_takes_the_robot_back_to_its_channels) {
    StandIn rig;
    rig.GoOnline();
    // Five reports that come to three channels. A repeated one takes the newest spelling and key
    // but keeps its place, so "#A" with "changed" still stands first. C9 and E9 are the capital
    // and the small accented e in a one-byte encoding.
    rig.reconnector.ChannelJoined("#a", "secret");
    rig.reconnector.ChannelJoined("#b", "");
    rig.reconnector.ChannelJoined("#A", "changed");  // the same channel: its latest key counts
    // The same channel by the client's rule for names, which folds the accented capitals too.
    rig.reconnector.ChannelJoined("#caf\xC9", "");
    rig.reconnector.ChannelJoined("#caf\xE9", "k");
    rig.Carry(
        rig.reconnector.GreetingEnded("Parlomat"));  // no reconnect yet: nothing to go back to
    EXPECT_EQ(rig.sent, Lines{});
    rig.Lose();
    rig.clock.Advance(2'000);
    rig.Carry(rig.reconnector.GreetingEnded("Parlomat"));
    // The channels are asked for once per reconnect, so this second call adds no JOIN lines.
    rig.Carry(rig.reconnector.GreetingEnded("Parlomat"));  // a second end of the same greeting
    EXPECT_EQ(rig.sent, (Lines{"JOIN #A changed", "JOIN #b", "JOIN #caf\xE9 k"}));
}

TEST(Reconnector, a_new_online_forgets_the_channels_of_the_last_one) {
    StandIn rig;
    rig.GoOnline();
    rig.reconnector.ChannelJoined("#a", "");
    // The operator's own Online starts a new session, so "#a" is dropped even though it was never
    // left. Only reconnects carry channels over.
    rig.GoOnline();
    rig.Lose();
    rig.clock.Advance(2'000);
    rig.Carry(rig.reconnector.GreetingEnded("Parlomat"));
    EXPECT_EQ(rig.sent, Lines{});
}

TEST(Reconnector, channels_left_or_refused_are_not_joined_again) {
    StandIn rig;
    rig.GoOnline();
    rig.reconnector.ChannelJoined("#kicked", "");
    rig.reconnector.ChannelJoined("#stays", "k");
    // A channel that refuses the robot is reported as joined and then as left. Taking it off the
    // list keeps the wrong key from being sent after every reconnect.
    rig.reconnector.ChannelJoined("#refused", "wrong");
    rig.reconnector.ChannelLeft("#KICKED");  // by the client's rule for names
    rig.reconnector.ChannelLeft("#refused");
    // Leaving a channel that is not remembered changes nothing, and "#stays" is still joined.
    rig.reconnector.ChannelLeft("#never-joined");
    rig.Lose();
    rig.clock.Advance(2'000);
    rig.Carry(rig.reconnector.GreetingEnded("Parlomat"));
    EXPECT_EQ(rig.sent, Lines{"JOIN #stays k"});
}

TEST(Reconnector, at_most_twenty_channels_are_remembered_and_the_oldest_goes_first) {
    StandIn rig;
    rig.GoOnline();
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(Described(rig.reconnector.ChannelJoined("#c" + std::to_string(i), "")), Lines{});
    // Joining a remembered one again takes no room.
    EXPECT_EQ(Described(rig.reconnector.ChannelJoined("#C1", "k")), Lines{});
    EXPECT_EQ(Described(rig.reconnector.ChannelJoined("#c21", "")),
              Lines{"memo *** #C1 will not be joined again after a reconnect: at most 20 "
                    "channels are remembered"});
    rig.Lose();
    rig.clock.Advance(2'000);
    rig.Carry(rig.reconnector.GreetingEnded("Parlomat"));
    Lines expected;
    // The twenty that are left, from 2 to 21, are joined in the order in which they were first
    // entered.
    for (int i = 2; i <= 21; ++i)
        expected.push_back("JOIN #c" + std::to_string(i));
    EXPECT_EQ(rig.sent, expected);
}

TEST(Reconnector, stuck_with_the_fallback_nick_it_asks_for_its_own_every_minute) {
    StandIn rig;
    rig.GoOnline();
    rig.Lose();
    rig.clock.Advance(2'000);
    // The old connection still holds the nick on the server, which gave the fallback.
    rig.currentNick = "Parlomat_";
    rig.Carry(rig.reconnector.GreetingEnded(rig.currentNick));
    // One millisecond short of the minute there is no request; the next step of 1 ms brings the
    // first.
    rig.clock.Advance(59'999);
    EXPECT_EQ(rig.NickRequests(), 0);
    rig.clock.Advance(1);
    EXPECT_EQ(rig.NickRequests(), 1);
    rig.clock.Advance(60'000);
    EXPECT_EQ(rig.NickRequests(), 2);
    // The old connection timed out at last; the server confirms the change.
    rig.currentNick = "Parlomat";
    // Long enough for the third firing, 60 s after the second. It finds the right nick, sends
    // nothing and does not start the timer again, so none is pending at the end.
    rig.clock.Advance(85'000);
    EXPECT_EQ(rig.NickRequests(), 2);
    EXPECT_EQ(rig.clock.Pending(), 0u);
}

}  // namespace
