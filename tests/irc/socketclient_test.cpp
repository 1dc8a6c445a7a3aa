// The client on a real TCP connection to a scripted server on the loopback address, with the
// test's thread pumping the hand-overs: registration on the wire, line intake and both closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "irc/idirc.h"
#include "irc/tcptransport.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/manualclock.h"
#include "tests/support/queuehandover.h"

namespace {

using testsupport::LoopbackServer;
using testsupport::QueueHandOver;

// Drives the client over a loopback socket and checks both what reaches the server and what comes
// back through its events. The fixture gives the client a transport factory, a hand-over queue and
// a hand-moved clock, and its handlers append to two vectors. Those vectors are looked at only
// after the test has pumped the queue, so each test waits on the server first and then pumps until
// a condition holds.
struct SocketClient {
    std::vector<std::string> received;
    std::vector<std::string> ended;
    std::shared_ptr<QueueHandOver> handOver = std::make_shared<QueueHandOver>();
    testsupport::ManualClock clock;  // the keep-alive's waits
    irc::TIdIRC client{[] { return std::make_shared<irc::TcpTransport>(); }, handOver};

    // The handlers capture this, so the object must stay where it was built. They are set before
    // any connect, so no line can arrive unrecorded.
    explicit SocketClient(int port) {
        client.SetClock(clock.Timers(), clock.Ticks());
        client.Host = "127.0.0.1";
        client.Port = port;
        client.BoundIP = "127.0.0.1";
        client.SetNick("bot");
        client.Events.OnReceive = [this](irc::TIdIRC&, const std::string& line) {
            received.push_back(line);
        };
        client.Events.OnReaderEnded = [this](irc::TIdIRC&, const std::string& reason) {
            ended.push_back(reason);
        };
    }
    // Runs before any member is destroyed, so the queue is shut down while the client and both
    // vectors still exist.
    ~SocketClient() { handOver->Shutdown(); }
};

TEST(ClientOverSocket, registers_reads_until_the_server_closes_and_reports_the_close) {
    LoopbackServer server;
    SocketClient s(server.Port());
    s.client.ConnectToServer();
    ASSERT_TRUE(server.WaitForLines(3));
    EXPECT_EQ(server.Lines(),
              (std::vector<std::string>{"CAP LS 302", "NICK bot",
                                        "USER username 127.0.0.1 127.0.0.1 :Real name"}));

    // Both "\n" and "\r\n" end a line. "partial" has no line end when the connection closes, so it
    // is never reported and three lines remain.
    server.Send(":srv NOTICE bot :one\n:srv NOTICE bot :two\r\nERROR :Closing link\r\npartial");
    server.CloseClient();
    ASSERT_TRUE(s.handOver->PumpUntil([&] { return !s.ended.empty(); }));
    EXPECT_EQ(s.received, (std::vector<std::string>{":srv NOTICE bot :one", ":srv NOTICE bot :two",
                                                    "ERROR :Closing link"}));
    EXPECT_EQ(s.ended, (std::vector<std::string>{"Connection Closed Gracefully."}));
    EXPECT_FALSE(s.client.IsConnected());
    // No welcome was sent, so registration never finished, and the close leaves the state as it
    // was.
    EXPECT_EQ(s.client.State(), irc::stRegistering);
}

TEST(ClientOverSocket, a_close_by_the_owner_reaches_the_server_and_ends_the_reader_quietly) {
    LoopbackServer server;
    SocketClient s(server.Port());
    s.client.ConnectToServer();
    ASSERT_TRUE(server.WaitForLines(2));
    s.client.CloseConnection(true);
    EXPECT_TRUE(server.WaitForClientClosed());
    // The reader is let go during pumping, so a plain check here without PumpUntil could come too
    // early.
    ASSERT_TRUE(s.handOver->PumpUntil([&] { return s.client.ReaderThread() == nullptr; }));
    EXPECT_TRUE(s.ended.empty());
    EXPECT_EQ(server.Lines().size(), 3u);  // no QUIT

    // The next connection starts afresh.
    s.client.ConnectToServer();
    // Waits for the second connection, so that the PING goes to it and not to the closed one.
    ASSERT_TRUE(server.WaitForClient(2));
    ASSERT_TRUE(server.WaitForLines(2));
    server.SendLine("PING :again");
    ASSERT_TRUE(s.handOver->PumpUntil([&] { return !s.received.empty(); }));
    EXPECT_EQ(s.received, (std::vector<std::string>{"PING :again"}));
}

}  // namespace
