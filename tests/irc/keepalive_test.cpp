// The client's keep-alive on a scripted connection with time run by hand: when it asks the
// server, when it gives a silent connection up, and which endings count as a loss for the owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "irc/idirc.h"
#include "tests/support/scriptedclient.h"

namespace {

using irc::TIdIRC;
using testsupport::ScriptedClient;
using namespace std::chrono_literals;

constexpr const char* kGiveUpNote = "No reply from the server for 150 s";

// What the owner learns: notes for the operator, ends of the reader and losses, in order.
struct Owner {
    std::vector<std::string> notes;
    std::vector<std::string> ended;
    std::vector<std::string> lost;
    std::vector<std::string> received;

    void Watch(TIdIRC& client) {
        client.Events.OnOperatorNote = [this](TIdIRC&, const std::string& n) {
            notes.push_back(n);
        };
        client.Events.OnReaderEnded = [this](TIdIRC&, const std::string& r) { ended.push_back(r); };
        client.Events.OnConnectionLost = [this](TIdIRC&, const std::string& r) {
            lost.push_back(r);
        };
        client.Events.OnReceive = [this](TIdIRC&, const std::string& l) { received.push_back(l); };
    }
};

// A scripted client whose owner watches it.
struct WatchedClient : ScriptedClient {
    Owner owner;
    WatchedClient() { owner.Watch(client); }
};

int PingsWritten(ScriptedClient& s) {
    const auto written = s.Server().Written();
    return static_cast<int>(std::count_if(written.begin(), written.end(), [](const auto& line) {
        return line.rfind("PING ", 0) == 0;
    }));
}

// Lets the server say something and waits until the client has handled it.
void ServerSays(WatchedClient& s, const std::string& line) {
    const std::size_t before = s.owner.received.size();
    s.Server().FeedLine(line);
    ASSERT_TRUE(s.PumpUntil([&] { return s.owner.received.size() > before; }));
}

TEST(KeepAlive, asks_after_90_quiet_seconds_and_gives_up_after_150) {
    struct Step {
        const char* name;
        std::uint32_t at;  // ms since the connection opened
        int pings;
        bool connected;
    };
    const Step steps[] = {
        {"a quiet minute and a half less a moment is no reason to ask", 89'999, 0, true},
        {"after 90 quiet seconds the client asks", 90'000, 1, true},
        {"it waits a further minute for any answer", 149'999, 1, true},
        {"after 150 silent seconds the connection is given up", 150'000, 1, false},
        {"and nothing more is sent on it", 400'000, 1, false},
    };
    WatchedClient s;
    s.Connect();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        s.clock.Advance(step.at - s.clock.Now());
        EXPECT_EQ(PingsWritten(s), step.pings);
        EXPECT_EQ(s.client.IsConnected(), step.connected);
    }
    EXPECT_EQ(s.Server().Written().back(), "PING :127.0.0.1");  // no server name learned yet
    EXPECT_TRUE(s.Server().ClosedByClient());
    EXPECT_EQ(s.client.State(), irc::stDisconnected);
    EXPECT_EQ(s.owner.notes, std::vector<std::string>{kGiveUpNote});
    EXPECT_EQ(s.owner.lost, std::vector<std::string>{kGiveUpNote});
    // The client closed the connection itself, so its reader ended as asked: no end to report.
    s.PumpFor(20ms);
    EXPECT_TRUE(s.owner.ended.empty());
    EXPECT_EQ(s.clock.Pending(), 0u);
}

TEST(KeepAlive, asks_the_server_by_the_name_it_learned) {
    WatchedClient s;
    s.Connect();
    ServerSays(s, ":irc.parlo.test 001 Nick :Welcome");
    s.clock.Advance(90'000);
    EXPECT_EQ(s.Server().Written().back(), "PING :irc.parlo.test");
}

TEST(KeepAlive, any_line_after_the_question_counts_as_an_answer) {
    WatchedClient s;
    s.Connect();
    s.clock.Advance(100'000);
    ASSERT_EQ(PingsWritten(s), 1);
    // Not a PONG: a busy server may answer other things first, and they prove it is there.
    ServerSays(s, ":srv NOTICE Nick :still here");
    s.clock.Advance(89'999);  // 189.999 s: quiet for 89.999 s since that line
    EXPECT_EQ(PingsWritten(s), 1);
    s.clock.Advance(1);
    EXPECT_EQ(PingsWritten(s), 2);
    s.clock.Advance(59'999);
    EXPECT_TRUE(s.client.IsConnected());
    s.clock.Advance(1);
    EXPECT_FALSE(s.client.IsConnected());
    EXPECT_EQ(s.owner.lost, std::vector<std::string>{kGiveUpNote});
}

TEST(KeepAlive, the_pong_to_its_question_measures_the_lag_other_lines_do_not) {
    WatchedClient s;
    s.Connect();
    EXPECT_EQ(s.client.LagMs(), std::nullopt);
    ServerSays(s, ":srv PONG srv :unasked");  // no question of ours: says nothing
    EXPECT_EQ(s.client.LagMs(), std::nullopt);
    s.clock.Advance(90'000);
    ASSERT_EQ(PingsWritten(s), 1);
    s.clock.Advance(120);
    ServerSays(s, ":srv NOTICE Nick :busy");  // a sign of life, not the answer
    EXPECT_EQ(s.client.LagMs(), std::nullopt);
    s.clock.Advance(130);
    ServerSays(s, ":srv PONG srv :127.0.0.1");
    EXPECT_EQ(s.client.LagMs(), 250u);
    s.clock.Advance(1000);
    ServerSays(s, ":srv PONG srv :127.0.0.1");  // a second PONG is no new measure
    EXPECT_EQ(s.client.LagMs(), 250u);
    // A new connection starts without a measure.
    s.client.CloseConnection(true);
    EXPECT_EQ(s.client.LagMs(), std::nullopt);
}

TEST(KeepAlive, a_talking_server_is_never_asked) {
    WatchedClient s;
    s.Connect();
    for (int minute = 1; minute <= 10; ++minute) {
        s.clock.Advance(60'000);
        ServerSays(s, "PING :srv");  // the server's own question keeps the line alive
    }
    s.clock.Advance(89'999);
    EXPECT_EQ(PingsWritten(s), 0);
    EXPECT_TRUE(s.client.IsConnected());
    EXPECT_TRUE(s.owner.lost.empty());
}

TEST(KeepAlive, endings_the_owner_asked_for_are_no_loss_and_end_the_watch) {
    struct Case {
        const char* name;
        void (*end)(TIdIRC&);
    };
    const Case cases[] = {
        {"a forced close", [](TIdIRC& c) { c.CloseConnection(true); }},
        {"a close once online",
         [](TIdIRC& c) {
             c.SetState(irc::stOnline);
             c.CloseConnection();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedClient s;
        s.Connect();
        s.clock.Advance(10'000);
        c.end(s.client);
        const std::size_t written = s.Server().Written().size();
        s.clock.Advance(400'000);
        s.PumpFor(20ms);
        EXPECT_EQ(s.Server().Written().size(), written);
        EXPECT_TRUE(s.owner.notes.empty());
        EXPECT_TRUE(s.owner.lost.empty());
        EXPECT_TRUE(s.owner.ended.empty());
        EXPECT_EQ(s.clock.Pending(), 0u);
    }
}

TEST(KeepAlive, the_server_closing_is_one_loss_with_its_reason) {
    WatchedClient s;
    s.Connect();
    s.Server().FeedLine("ERROR :Closing link");
    s.Server().ServerClose();
    ASSERT_TRUE(s.PumpUntil([&] { return !s.owner.lost.empty(); }));
    EXPECT_EQ(s.owner.received, std::vector<std::string>{"ERROR :Closing link"});
    EXPECT_EQ(s.owner.ended, std::vector<std::string>{"Connection Closed Gracefully."});
    EXPECT_EQ(s.owner.lost, std::vector<std::string>{"Connection Closed Gracefully."});
    // Nothing is read any more, so nothing is watched: no PING into a closed connection later.
    EXPECT_EQ(s.clock.Pending(), 0u);
    s.clock.Advance(400'000);
    EXPECT_EQ(PingsWritten(s), 0);
    EXPECT_EQ(s.owner.lost.size(), 1u);
}

TEST(KeepAlive, a_question_that_cannot_be_written_gives_the_connection_up_at_once) {
    WatchedClient s;
    s.network.script.failWriteAt = 3;  // CAP LS, NICK and USER go out, the PING does not
    s.Connect();
    s.clock.Advance(90'000);
    const std::string reason = std::strerror(EPIPE);
    EXPECT_EQ(s.owner.notes, std::vector<std::string>{reason});
    EXPECT_EQ(s.owner.lost, std::vector<std::string>{reason});
    EXPECT_FALSE(s.client.IsConnected());
    EXPECT_EQ(s.clock.Pending(), 0u);
}

TEST(KeepAlive, the_watch_over_a_dropped_connection_ends_when_the_next_open_fails) {
    WatchedClient s;
    s.Connect();
    s.Server().ServerClose();
    ASSERT_TRUE(s.handOver->WaitForPending(1));  // the reader's end, not yet handled
    s.network.script.openError = "Connection refused";
    EXPECT_THROW(s.Connect(), irc::SocketError);
    s.clock.Advance(400'000);
    s.PumpFor(20ms);
    // The end of the earlier reader belongs to a connection the owner has already replaced.
    EXPECT_TRUE(s.owner.notes.empty());
    EXPECT_TRUE(s.owner.lost.empty());
}

}  // namespace
