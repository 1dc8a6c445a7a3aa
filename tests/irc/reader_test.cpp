// The reader thread on a scripted connection: which lines reach the client, in which order, and
// how and when the reader ends. The test's thread plays the main thread by pumping hand-overs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "irc/idirc.h"
#include "tests/support/scriptedclient.h"

namespace {

using irc::TIdIRC;
using testsupport::ScriptedClient;
using namespace std::chrono_literals;

// What the owner of a client learns from it about received lines and the reader.
struct Observed {
    std::vector<std::string> received;
    std::vector<std::string> ended;

    void Watch(TIdIRC& client) {
        client.Events.OnReceive = [this](TIdIRC&, const std::string& line) {
            received.push_back(line);
        };
        client.Events.OnReaderEnded = [this](TIdIRC&, const std::string& reason) {
            ended.push_back(reason);
        };
    }
};

TEST(Reader, hands_over_each_line_as_the_rules_cut_it) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> received;
    };
    const Case cases[] = {
        {"lf alone and cr lf reach the client alike",
         {"PING :a\nPING :a\r\n"},
         {"PING :a", "PING :a"}},
        {"a cr in the middle stays", {":x NOTICE y :a\rb\r\n"}, {":x NOTICE y :a\rb"}},
        {"two lines in one piece, in order",
         {":s NOTICE n :hi\r\n:s NOTICE n :ho\r\n"},
         {":s NOTICE n :hi", ":s NOTICE n :ho"}},
        {"a line over several pieces", {":s NOT", "ICE n :x", "\r\n"}, {":s NOTICE n :x"}},
        {"an empty line raises nothing", {"\r\n\nPING :b\r\n"}, {"PING :b"}},
        {"a last piece without lf is never handed over", {"PING :c\r\nPING :d"}, {"PING :c"}},
        {"the longest line is accepted",
         {":" + std::string(16383, 'a') + "\n"},
         {":" + std::string(16383, 'a')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Observed seen;
        ScriptedClient s;
        seen.Watch(s.client);
        s.Connect();
        for (const auto& piece : c.pieces)
            s.Server().Feed(piece);
        s.Server().ServerClose();
        ASSERT_TRUE(s.PumpUntil([&] { return !seen.ended.empty(); }));
        EXPECT_EQ(seen.received, c.received);
        EXPECT_EQ(seen.ended, (std::vector<std::string>{"Connection Closed Gracefully."}));
        EXPECT_FALSE(s.client.IsConnected());
        EXPECT_EQ(s.client.State(), irc::stRegistering);  // the server's close changes no state
        EXPECT_TRUE(s.PumpUntil([&] { return s.Server().ReaderEnded(); }));
        EXPECT_EQ(s.client.ReaderThread(), nullptr);
    }
}

TEST(Reader, the_servers_last_error_line_is_processed_before_the_reader_ends) {
    Observed seen;
    std::vector<std::string> raw;
    ScriptedClient s;
    seen.Watch(s.client);
    s.client.Events.OnRaw = [&](TIdIRC& c, irc::TIdIRCUser*, const std::string& command,
                                const std::string&, bool&) {
        // By now the reader has seen the close, or will once this line is done.
        raw.push_back(command + (seen.ended.empty() ? " before the end" : " after the end"));
        (void)c;
    };
    s.Connect();
    s.Server().FeedLine("ERROR :Closing link: bot (Client Quit)");
    s.Server().ServerClose();
    ASSERT_TRUE(s.PumpUntil([&] { return !seen.ended.empty(); }));
    EXPECT_EQ(seen.received, (std::vector<std::string>{"ERROR :Closing link: bot (Client Quit)"}));
    EXPECT_EQ(raw, (std::vector<std::string>{"ERROR before the end"}));
    // Afterwards the senders report the missing connection.
    std::vector<std::string> errors;
    s.client.Events.OnError = [&](TIdIRC&, irc::TIdIRCUser*, const std::string&,
                                  const std::string& text) { errors.push_back(text); };
    s.client.SendQuit("Client Quit");
    EXPECT_EQ(errors, (std::vector<std::string>{"Not connected to server."}));
}

TEST(Reader, a_too_long_line_ends_the_reader_and_the_connection) {
    Observed seen;
    ScriptedClient s;
    seen.Watch(s.client);
    s.Connect();
    s.Server().Feed("PING :first\r\n" + std::string(16385, 'x') + "\nPING :never\r\n");
    ASSERT_TRUE(s.PumpUntil([&] { return !seen.ended.empty(); }));
    EXPECT_EQ(seen.received, (std::vector<std::string>{"PING :first"}));
    EXPECT_EQ(seen.ended, (std::vector<std::string>{"Max line length exceeded."}));
    // Nothing more can be read, so nothing is left open for the backlog to wait on.
    EXPECT_FALSE(s.client.IsConnected());
    EXPECT_TRUE(s.Server().ClosedByClient());
    EXPECT_TRUE(s.PumpUntil([&] { return s.Server().ReaderEnded(); }));
    s.PumpFor(20ms);
    EXPECT_EQ(seen.received.size(), 1u);
}

TEST(Reader, an_error_while_a_line_is_processed_ends_that_line_only) {
    Observed seen;
    ScriptedClient s;
    seen.Watch(s.client);
    s.client.Events.OnReceive = [&](TIdIRC&, const std::string& line) {
        seen.received.push_back(line);
        if (line == "PING :bad")
            throw platform::Error("handler failed");
    };
    std::vector<std::string> lineErrors;
    s.client.Events.OnLineError = [&](TIdIRC&, const std::string& error) {
        lineErrors.push_back(error);
    };
    s.Connect();
    s.Server().Feed("PING :bad\r\nPING :good\r\n");
    ASSERT_TRUE(s.PumpUntil([&] { return seen.received.size() == 2; }));
    EXPECT_EQ(seen.received, (std::vector<std::string>{"PING :bad", "PING :good"}));
    s.PumpFor(20ms);
    EXPECT_TRUE(seen.ended.empty());
    EXPECT_TRUE(s.client.IsConnected());
    // The owner hears of the failed line once; the failed line got no answer, the next one did.
    EXPECT_EQ(lineErrors, (std::vector<std::string>{"handler failed"}));
    const std::vector<std::string> written = s.Server().Written();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "PONG :good");
    EXPECT_EQ(std::count(written.begin(), written.end(), "PONG :bad"), 0);
}

TEST(Reader, settings_of_the_connect_govern_the_reader) {
    Observed seen;
    ScriptedClient s;
    seen.Watch(s.client);
    s.client.MaxLineLength = 4;
    s.client.MaxLineAction = irc::maSplit;
    s.Connect();
    s.client.MaxLineLength = 16384;  // read on connect, not afterwards
    s.Server().Feed("abcdefgh\r\n");
    ASSERT_TRUE(s.PumpUntil([&] { return seen.received.size() == 2; }));
    s.PumpFor(20ms);
    // The CR LF left after the second piece is an empty line, which raises nothing.
    EXPECT_EQ(seen.received, (std::vector<std::string>{"abcd", "efgh"}));
    EXPECT_TRUE(seen.ended.empty());
}

TEST(Reader, a_close_by_the_owner_ends_the_reader_quietly_and_drops_pending_lines) {
    Observed seen;
    ScriptedClient s;
    seen.Watch(s.client);
    s.Connect();
    s.Server().FeedLine("PING :pending");
    ASSERT_TRUE(s.handOver->WaitForPending(1));
    s.client.CloseConnection(true);
    EXPECT_TRUE(s.PumpUntil([&] { return s.Server().ReaderEnded(); }));
    EXPECT_TRUE(seen.received.empty());
    EXPECT_TRUE(seen.ended.empty());
}

TEST(Reader, lines_of_a_closed_connection_never_reach_the_next_one) {
    Observed seen;
    ScriptedClient s;
    seen.Watch(s.client);
    s.Connect();
    auto first = s.network.Last();
    first->FeedLine(":old.server NOTICE bot :stale");
    ASSERT_TRUE(s.handOver->WaitForPending(1));
    // Reconnect while the old line still waits for the main thread.
    s.Connect();
    s.Server().FeedLine(":new.server NOTICE bot :fresh");
    ASSERT_TRUE(s.PumpUntil([&] { return !seen.received.empty(); }));
    EXPECT_TRUE(s.PumpUntil([&] { return first->ReaderEnded(); }));
    EXPECT_EQ(seen.received, (std::vector<std::string>{":new.server NOTICE bot :fresh"}));
    EXPECT_TRUE(seen.ended.empty());
}

TEST(Reader, an_old_reader_that_ends_after_a_reconnect_tells_nothing) {
    Observed seen;
    ScriptedClient s;
    seen.Watch(s.client);
    s.Connect();
    auto first = s.network.Last();
    first->ServerClose();  // not connected any more: the next connect closes nothing
    ASSERT_TRUE(s.handOver->WaitForPending(1));
    s.Connect();
    s.PumpFor(20ms);
    EXPECT_TRUE(seen.ended.empty());
    EXPECT_TRUE(s.client.IsConnected());
    s.Server().ServerClose();
    ASSERT_TRUE(s.PumpUntil([&] { return !seen.ended.empty(); }));
    EXPECT_EQ(seen.ended, (std::vector<std::string>{"Connection Closed Gracefully."}));
}

TEST(Reader, a_pending_hand_over_does_not_run_against_a_destroyed_client) {
    testsupport::FakeNetwork network;
    auto handOver = std::make_shared<testsupport::QueueHandOver>();
    int calls = 0;
    testsupport::ManualClock clock;
    auto client = std::make_unique<TIdIRC>(network.Factory(), handOver);
    client->SetClock(clock.Timers(), clock.Ticks());
    client->Events.OnReceive = [&](TIdIRC&, const std::string&) { ++calls; };
    client->Events.OnReaderEnded = [&](TIdIRC&, const std::string&) { ++calls; };
    client->ConnectToServer();
    network.Last()->FeedLine("PING :late");
    ASSERT_TRUE(handOver->WaitForPending(1));
    client.reset();
    // The main thread gets to the queued line only now.
    EXPECT_TRUE(handOver->PumpUntil([&] { return network.Last()->ReaderEnded(); }));
    EXPECT_EQ(calls, 0);
    handOver->Shutdown();
}

TEST(Reader, a_reader_whose_main_thread_is_gone_ends_without_telling) {
    Observed seen;
    ScriptedClient s;
    seen.Watch(s.client);
    s.Connect();
    s.handOver->Shutdown();
    s.Server().FeedLine("PING :nobody");
    // The reader gives up at its next hand-over; nothing is run on its behalf.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!s.Server().ReaderEnded() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(s.Server().ReaderEnded());
    EXPECT_TRUE(seen.received.empty());
    EXPECT_TRUE(seen.ended.empty());
}

}  // namespace
