// The reconnect cycle on a scripted connection with time run by hand: waits, tries, what the
// operator reads, Offline in the middle, a port corrected while reconnecting, the channels and
// the nick taken up again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/reconnector.h"
#include "irc/idirc.h"
#include "profiles/profilefile.h"
#include "tests/support/faketransport.h"
#include "tests/support/manualclock.h"
#include "tests/support/queuehandover.h"
#include "tests/support/tempfolder.h"

namespace {

using namespace std::chrono_literals;
using profiles::Setting;
using Lines = std::vector<std::string>;

// Draws the middle of every range, so every wait is its nominal length.
class MiddleDraw : public platform::RandomSource {
  public:
    void Seed() override {}
    int DrawIndex(int n) override { return n / 2; }
};

// What the robot's core gives the reconnector, and what it shows.
struct Front {
    Lines memo;
    Lines status;
    std::vector<bool> busy;
    std::vector<std::uint32_t> tries;  // clock time of each connect
};

// A client on a scripted network, a profile in a temporary folder and a reconnector wired the
// way the robot's core wires it.
class Rig {
  public:
    testsupport::TempFolder folder;
    std::string profilePath = folder / "robot.ini";
    profiles::Profile profile{profilePath};
    testsupport::FakeNetwork network;
    std::shared_ptr<testsupport::QueueHandOver> handOver =
        std::make_shared<testsupport::QueueHandOver>();
    testsupport::ManualClock clock;
    irc::TIdIRC client{network.Factory(), handOver};
    Front front;
    std::unique_ptr<app::Reconnector> reconnector;

    Rig() {
        client.SetClock(clock.Timers(), clock.Ticks());
        profile.Write(Setting::Server, "127.0.0.1");
        profile.Write(Setting::Port, "6667");
        profile.Write(Setting::NickName, "Parlomat");
        app::Reconnector::Hooks hooks;
        hooks.profilePath = [this] { return profilePath; };
        hooks.connect = [this] { Connect(); };
        hooks.memo = [this](const std::string& line) { front.memo.push_back(line); };
        hooks.status = [this](const std::string& text) { front.status.push_back(text); };
        hooks.busy = [this](bool value) { front.busy.push_back(value); };
        app::ReconnectClock reconnectClock;
        reconnectClock.timers = clock.Timers();
        reconnectClock.ticks = clock.Ticks();
        reconnectClock.random = std::make_shared<MiddleDraw>();
        reconnector = std::make_unique<app::Reconnector>(client, std::move(hooks), reconnectClock);
        client.Events.OnConnectionLost = [this](irc::TIdIRC&, const std::string& reason) {
            reconnector->ConnectionLost(reason);
        };
    }
    ~Rig() {
        handOver->Shutdown();
        client.Events = {};
    }

    // Online's steps after its buttons: the settings from the profile, then the connect.
    void Connect() {
        front.tries.push_back(clock.Now());
        client.SetNick(profile.Read(Setting::NickName));
        client.SetAltNick(profile.Read(Setting::NickName) + "_");
        client.Host = profile.Read(Setting::Server);
        client.Port = profile.ReadWholeNumber(Setting::Port);
        client.ConnectToServer();
    }
    // The operator's Online, which succeeded.
    void GoOnline() {
        Connect();
        reconnector->WentOnline();
    }
    // Online, then the server goes away and refuses the tries until a test lets it back.
    void LoseToARefusingServer() {
        GoOnline();
        network.script.openError = "Connection refused";
        ServerCloses();
    }
    // The server goes away; the client notices and reports the loss.
    void ServerCloses() {
        network.Last()->ServerClose();
        ASSERT_TRUE(handOver->PumpUntil([&] { return reconnector->Reconnecting(); }));
    }
    void ServerSays(const std::string& line) {
        network.Last()->FeedLine(line);
        ASSERT_TRUE(handOver->WaitForPending(1));
        handOver->RunPending();
    }
    // Time passes on a connection whose server keeps talking (the keep-alive stays quiet).
    void StayOnline(std::uint32_t ms) {
        while (ms > 0) {
            const std::uint32_t step = std::min<std::uint32_t>(ms, 60'000);
            clock.Advance(step);
            ms -= step;
            ServerSays("PING :srv");
        }
    }
    // The client has handled the end of its reader.
    void ReaderEndHandled() {
        ASSERT_TRUE(handOver->PumpUntil([&] { return client.ReaderThread() == nullptr; }));
    }
    bool MemoHas(const std::string& line) const {
        return std::find(front.memo.begin(), front.memo.end(), line) != front.memo.end();
    }
    // Memo lines from index `from` on.
    Lines MemoFrom(std::size_t from) const {
        return Lines(front.memo.begin() + static_cast<long>(std::min(from, front.memo.size())),
                     front.memo.end());
    }
};

TEST(Reconnector, a_lost_connection_is_back_after_the_first_wait) {
    Rig rig;
    rig.GoOnline();
    rig.ServerCloses();
    EXPECT_EQ(rig.front.busy, std::vector<bool>{true});
    EXPECT_EQ(rig.front.memo, Lines{"*** Reconnecting in 2 s (try 1)"});
    EXPECT_EQ(rig.front.status.back(), "Reconnecting in 2 s (try 1)");
    rig.clock.Advance(1'000);
    EXPECT_EQ(rig.front.status.back(), "Reconnecting in 1 s (try 1)");
    EXPECT_EQ(rig.network.Count(), 1);
    rig.clock.Advance(1'000);
    ASSERT_EQ(rig.network.Count(), 2);
    EXPECT_TRUE(rig.client.IsConnected());
    EXPECT_EQ(rig.front.tries, (std::vector<std::uint32_t>{0, 2'000}));
    EXPECT_EQ(rig.MemoFrom(1), (Lines{"*** Reconnecting to 127.0.0.1 port 6667 (try 1)",
                                      "*** Reconnected to 127.0.0.1 port 6667 (try 1)"}));
    EXPECT_EQ(rig.front.status.back(), "");  // the usual status text again
    EXPECT_EQ(rig.front.busy, (std::vector<bool>{true, false}));
    EXPECT_FALSE(rig.reconnector->Reconnecting());
}

TEST(Reconnector, failed_tries_wait_longer_each_time_and_say_where_and_why) {
    Rig rig;
    rig.LoseToARefusingServer();
    rig.clock.Advance(2'000 + 4'000 + 8'000);
    EXPECT_EQ(rig.front.tries, (std::vector<std::uint32_t>{0, 2'000, 6'000, 14'000}));
    EXPECT_EQ(
        rig.front.memo,
        (Lines{"*** Reconnecting in 2 s (try 1)", "*** Reconnecting to 127.0.0.1 port 6667 (try 1)",
               "*** Try 1 to 127.0.0.1 port 6667 failed: Connection refused",
               "*** Reconnecting in 4 s (try 2)", "*** Reconnecting to 127.0.0.1 port 6667 (try 2)",
               "*** Try 2 to 127.0.0.1 port 6667 failed: Connection refused",
               "*** Reconnecting in 8 s (try 3)", "*** Reconnecting to 127.0.0.1 port 6667 (try 3)",
               "*** Try 3 to 127.0.0.1 port 6667 failed: Connection refused",
               "*** Reconnecting in 16 s (try 4)"}));
    EXPECT_EQ(rig.front.status.back(), "Reconnecting in 16 s (try 4)");
    EXPECT_EQ(rig.front.busy, std::vector<bool>{true});  // no flicker between the tries
}

TEST(Reconnector, offline_during_a_wait_sends_nothing_more_and_tries_no_more) {
    struct Case {
        const char* name;
        std::uint32_t into;  // ms into the reconnecting when the operator presses Offline
    };
    const Case cases[] = {
        {"in the first wait", 1'500},
        {"in the wait after a failed try", 3'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.LoseToARefusingServer();
        rig.clock.Advance(c.into);
        const int connections = rig.network.Count();
        const std::size_t written = rig.network.Last()->Written().size();
        const std::size_t memo = rig.front.memo.size();
        rig.reconnector->Stop();
        EXPECT_EQ(rig.MemoFrom(memo), Lines{"*** Reconnecting stopped"});
        EXPECT_EQ(rig.front.status.back(), "");
        EXPECT_EQ(rig.front.busy.back(), false);
        rig.clock.Advance(3'600'000);
        rig.handOver->PumpFor(20ms);
        EXPECT_EQ(rig.network.Count(), connections);
        EXPECT_EQ(rig.network.Last()->Written().size(), written);
        EXPECT_EQ(rig.front.memo.size(), memo + 1);
        EXPECT_EQ(rig.clock.Pending(), 0u);
    }
}

TEST(Reconnector, a_port_corrected_in_the_profile_counts_from_the_next_try) {
    Rig rig;
    rig.GoOnline();
    rig.profile.Write(Setting::Port, "6668");  // wrong, and nothing listens there
    rig.network.script.openError = "Connection refused";
    rig.ServerCloses();
    rig.clock.Advance(2'000);
    EXPECT_EQ(rig.network.Last()->Port(), 6668);
    EXPECT_TRUE(rig.MemoHas("*** Try 1 to 127.0.0.1 port 6668 failed: Connection refused"));
    // The operator corrects the port in the options while the robot waits.
    rig.profile.Write(Setting::Port, "6667");
    rig.network.script.openError.clear();
    rig.clock.Advance(4'000);
    EXPECT_EQ(rig.network.Last()->Port(), 6667);
    EXPECT_TRUE(rig.client.IsConnected());
    EXPECT_EQ(rig.front.memo.back(), "*** Reconnected to 127.0.0.1 port 6667 (try 2)");
}

TEST(Reconnector, a_port_that_is_no_number_is_a_failed_try_like_any_other) {
    Rig rig;
    rig.GoOnline();
    rig.profile.Write(Setting::Port, "66x7");
    rig.ServerCloses();
    rig.clock.Advance(2'000);
    EXPECT_EQ(rig.network.Count(), 1);
    EXPECT_TRUE(rig.MemoHas(
        "*** Try 1 to 127.0.0.1 port 66x7 failed: '66x7' is not a valid integer value"));
    EXPECT_TRUE(rig.reconnector->Reconnecting());
}

TEST(Reconnector, any_setting_but_TRUE_leaves_the_robot_offline_as_before) {
    for (const char* value : {"FALSE", "true", "", "1", "yes"}) {
        SCOPED_TRACE(std::string("AutoReconnect=\"") + value + "\"");
        Rig rig;
        rig.profile.Write(Setting::AutoReconnect, value);
        rig.GoOnline();
        rig.network.Last()->ServerClose();
        rig.ReaderEndHandled();
        rig.clock.Advance(3'600'000);
        EXPECT_EQ(rig.network.Count(), 1);
        EXPECT_TRUE(rig.front.memo.empty());
        EXPECT_TRUE(rig.front.busy.empty());
    }
}

TEST(Reconnector, switching_it_off_while_waiting_stops_before_the_next_try) {
    Rig rig;
    rig.GoOnline();
    rig.ServerCloses();
    rig.profile.Write(Setting::AutoReconnect, "FALSE");
    rig.clock.Advance(60'000);
    EXPECT_EQ(rig.network.Count(), 1);
    EXPECT_EQ(rig.front.memo.back(), "*** Reconnecting stopped");
    EXPECT_FALSE(rig.reconnector->Reconnecting());
}

TEST(Reconnector, losses_before_online_succeeded_or_after_offline_are_left_alone) {
    struct Case {
        const char* name;
        bool online;
        bool offline;
    };
    const Case cases[] = {
        {"a connection that Online never confirmed", false, false},
        {"a connection the operator took offline", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Connect();
        if (c.online)
            rig.reconnector->WentOnline();
        if (c.offline)
            rig.reconnector->Stop();
        rig.network.Last()->ServerClose();
        rig.ReaderEndHandled();
        rig.clock.Advance(3'600'000);
        EXPECT_EQ(rig.network.Count(), 1);
        EXPECT_TRUE(rig.front.memo.empty());
    }
}

TEST(Reconnector, a_connection_that_lasted_five_minutes_starts_the_waits_afresh) {
    struct Case {
        const char* name;
        std::uint32_t online;
        const char* wait;
    };
    const Case cases[] = {
        {"lost again soon: the waits go on growing", 299'999, "*** Reconnecting in 8 s (try 3)"},
        {"lost after five minutes: the first wait again", 300'000,
         "*** Reconnecting in 2 s (try 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.LoseToARefusingServer();
        rig.clock.Advance(2'000);  // try 1 fails
        rig.network.script.openError.clear();
        rig.clock.Advance(4'000);  // try 2 gets through
        ASSERT_FALSE(rig.reconnector->Reconnecting());
        rig.StayOnline(c.online);
        rig.ServerCloses();
        EXPECT_EQ(rig.front.memo.back(), c.wait);
    }
}

TEST(Reconnector, after_a_reconnect_the_greeting_end_takes_the_robot_back_to_its_channels) {
    Rig rig;
    rig.GoOnline();
    rig.reconnector->Joined("#a", "secret");
    rig.reconnector->Joined("#b", "");
    rig.reconnector->Joined("#A", "changed");             // the same channel: its latest key counts
    rig.reconnector->GreetingEnded();                     // no reconnect yet: nothing to go back to
    EXPECT_EQ(rig.network.Last()->Written().size(), 2u);  // the registration alone
    rig.ServerCloses();
    rig.clock.Advance(2'000);
    rig.reconnector->GreetingEnded();
    rig.reconnector->GreetingEnded();  // a second greeting end of the same connection
    const Lines written = rig.network.Last()->Written();
    EXPECT_EQ(Lines(written.begin() + 2, written.end()), (Lines{"JOIN #A changed", "JOIN #b"}));
}

TEST(Reconnector, a_new_online_forgets_the_channels_of_the_last_one) {
    Rig rig;
    rig.GoOnline();
    rig.reconnector->Joined("#a", "");
    rig.GoOnline();
    rig.ServerCloses();
    rig.clock.Advance(2'000);
    rig.reconnector->GreetingEnded();
    EXPECT_EQ(rig.network.Last()->Written().size(), 2u);  // the registration alone
}

TEST(Reconnector, stuck_with_the_fallback_nick_it_asks_for_its_own_every_minute) {
    Rig rig;
    rig.GoOnline();
    rig.ServerCloses();
    rig.clock.Advance(2'000);
    // The old connection still holds the nick on the server.
    rig.ServerSays(":srv 433 * Parlomat :Nickname already in use");
    ASSERT_EQ(rig.client.CurrentNick, "Parlomat_");
    rig.ServerSays(":srv 001 Parlomat_ :Welcome");
    rig.reconnector->GreetingEnded();
    const auto nickLines = [&] {
        const Lines written = rig.network.Last()->Written();
        return std::count(written.begin(), written.end(), "NICK Parlomat");
    };
    const long registration = nickLines();  // the NICK line of the registration
    rig.clock.Advance(59'999);
    EXPECT_EQ(nickLines(), registration);
    rig.clock.Advance(1);
    EXPECT_EQ(nickLines(), registration + 1);
    rig.clock.Advance(60'000);
    EXPECT_EQ(nickLines(), registration + 2);
    // The old connection timed out at last; the server confirms the change.
    rig.ServerSays(":Parlomat_!ParloM4T@127.0.0.2 NICK :Parlomat");
    ASSERT_EQ(rig.client.CurrentNick, "Parlomat");
    rig.clock.Advance(85'000);  // more than a minute, less than the keep-alive's patience
    EXPECT_EQ(nickLines(), registration + 2);
    EXPECT_EQ(rig.clock.Pending(), 1u);  // the keep-alive alone
}

}  // namespace
