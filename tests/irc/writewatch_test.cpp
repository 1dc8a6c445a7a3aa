// Writes the server does not take, on a scripted connection with time run by hand: the lines wait
// in the connection's backlog, reading goes on, and a backlog that stands still for 30 s gives the
// connection up as lost.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "irc/idirc.h"
#include "tests/support/scriptedclient.h"

namespace {

using irc::TIdIRC;
using namespace std::chrono_literals;

constexpr const char* kGiveUpNote = "The server took no data for 30 s";

// A client whose server reads nothing, with what its owner learns.
struct DeafServer : testsupport::ScriptedClient {
    std::vector<std::string> notes;
    std::vector<std::string> lost;
    std::vector<std::string> received;

    DeafServer() {
        network.script.takesNoBytes = true;
        client.Events.OnOperatorNote = [this](TIdIRC&, const std::string& n) {
            notes.push_back(n);
        };
        client.Events.OnConnectionLost = [this](TIdIRC&, const std::string& r) {
            lost.push_back(r);
        };
        client.Events.OnReceive = [this](TIdIRC&, const std::string& l) { received.push_back(l); };
    }
    void AdvanceTo(std::uint32_t ms) { clock.Advance(ms - clock.Now()); }
};

TEST(WriteWatch, writes_wait_reading_goes_on_and_after_30_still_seconds_the_connection_is_lost) {
    DeafServer s;
    s.Connect();
    EXPECT_EQ(s.Server().Unsent().size(), 3u);  // CAP LS, NICK and USER
    EXPECT_TRUE(s.Server().Written().empty());

    s.AdvanceTo(10'000);
    // The server goes on talking: its question is read and answered, and the answer waits too.
    s.Server().FeedLine("PING :srv");
    ASSERT_TRUE(s.PumpUntil([&] { return !s.received.empty(); }));
    EXPECT_EQ(s.received, std::vector<std::string>{"PING :srv"});
    EXPECT_EQ(s.Server().Unsent().back(), "PONG :srv");

    s.AdvanceTo(29'999);
    EXPECT_TRUE(s.client.IsConnected());
    EXPECT_TRUE(s.notes.empty());
    s.AdvanceTo(30'000);
    EXPECT_FALSE(s.client.IsConnected());
    EXPECT_TRUE(s.Server().ClosedByClient());
    EXPECT_EQ(s.notes, std::vector<std::string>{kGiveUpNote});
    EXPECT_EQ(s.lost, std::vector<std::string>{kGiveUpNote});
    EXPECT_EQ(s.client.State(), irc::stDisconnected);
    EXPECT_EQ(s.clock.Pending(), 0u);
}

TEST(WriteWatch, only_bytes_taken_count_as_progress) {
    struct Case {
        const char* name;
        std::uint32_t readsAt;  // the server reads its backlog at this moment (0: never)
        std::uint32_t writeAt;  // the client writes another line at this moment
        std::uint32_t lostAt;
    };
    const Case cases[] = {
        {"more lines written are no progress", 0, 10'000, 30'000},
        {"a backlog taken counts the 30 s afresh", 20'000, 20'000, 50'000},
        {"a backlog taken and a new one later counts from the new one", 5'000, 40'000, 70'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeafServer s;
        s.Connect();
        if (c.readsAt > 0) {
            s.AdvanceTo(c.readsAt);
            s.Server().ServerReads();
        }
        s.AdvanceTo(c.writeAt);
        s.client.SendRaw("MODE Nick +i");
        s.AdvanceTo(c.lostAt - 1);
        EXPECT_TRUE(s.client.IsConnected());
        s.AdvanceTo(c.lostAt);
        EXPECT_FALSE(s.client.IsConnected());
        EXPECT_EQ(s.lost, std::vector<std::string>{kGiveUpNote});
    }
}

TEST(WriteWatch, a_backlog_the_server_took_ends_the_watch) {
    DeafServer s;
    s.Connect();
    s.AdvanceTo(1'000);
    s.Server().ServerReads();
    s.AdvanceTo(85'000);  // before the keep-alive's own question
    EXPECT_TRUE(s.client.IsConnected());
    EXPECT_TRUE(s.lost.empty());
    EXPECT_EQ(s.clock.Pending(), 1u);  // the keep-alive only
}

}  // namespace
