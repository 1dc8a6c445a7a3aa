// The IRC client as the robot uses it (TCP connection, reader thread, hand-over through the event
// loop) against a real IRC server on the loopback address, with a second user as a peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "irc/idirc.h"
#include "tests/support/ircpeer.h"
#include "tests/support/ngircd.h"
#include "tests/support/processevents.h"

namespace {

using namespace std::chrono_literals;
using testsupport::IrcPeer;
using testsupport::NgircdOptions;
using testsupport::NgircdServer;
using testsupport::ProcessEventsUntil;

// A real server on a busy machine may take longer than the in-process tests allow.
constexpr std::chrono::milliseconds kServerTimeout = 10s;

// The word at `index` (from 0) of a line of blank-separated words.
std::string FieldOf(const std::string& line, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index && start != std::string::npos; ++i) {
        start = line.find(' ', start);
        if (start != std::string::npos)
            ++start;
    }
    if (start == std::string::npos)
        return std::string();
    return line.substr(start, line.find(' ', start) - start);
}

// The robot's client with what the owner sees of it.
struct Robot {
    irc::TIdIRC client;
    std::vector<std::string> received;
    std::vector<std::string> sent;
    std::vector<std::string> ended;

    explicit Robot(int port, const std::string& nick) {
        client.Host = "127.0.0.1";
        client.Port = port;
        client.SetNick(nick);
        client.SetUsername("parlo");
        client.SetRealName("Parlo test robot");
        client.Events.OnReceive = [this](irc::TIdIRC&, const std::string& line) {
            received.push_back(line);
        };
        client.Events.OnSend = [this](irc::TIdIRC&, const std::string& line) {
            sent.push_back(line);
        };
        client.Events.OnReaderEnded = [this](irc::TIdIRC&, const std::string& reason) {
            ended.push_back(reason);
        };
    }

    // True once a received line has `command` as its command word.
    bool Got(const std::string& command) const {
        return std::any_of(received.begin(), received.end(), [&](const std::string& line) {
            return IrcPeer::CommandOf(line) == command;
        });
    }
};

TEST(IrcClientAgainstNgircd, registers_joins_talks_and_quits) {
    NgircdServer server;
    ASSERT_TRUE(server.Started()) << server.Error();
    Robot robot(server.Port(), "Parlomat");

    robot.client.ConnectToServer();
    ASSERT_EQ(robot.sent.size(), 3u);
    EXPECT_EQ(robot.sent[0], "CAP LS 302");
    EXPECT_EQ(robot.sent[1], "NICK Parlomat");
    // The first connection of a client carries its local address as second and third field.
    const std::string local = FieldOf(robot.sent[2], 2);
    EXPECT_EQ(robot.sent[2], "USER parlo " + local + " " + local + " :Parlo test robot");
    ASSERT_TRUE(ProcessEventsUntil([&] { return robot.Got("001"); }, kServerTimeout));
    EXPECT_EQ(robot.client.State(), irc::stOnline);
    EXPECT_EQ(robot.client.ServerName, server.Name());
    // Without a message-of-the-day file the server says so instead of sending one.
    ASSERT_TRUE(ProcessEventsUntil([&] { return robot.Got("422"); }, kServerTimeout));

    IrcPeer ann(server.Port());
    ASSERT_TRUE(ann.Register("ann"));
    ASSERT_TRUE(ann.SendLine("JOIN #parlo"));
    ASSERT_TRUE(ann.WaitForCommand("JOIN"));

    robot.client.JoinChannel("#parlo", "");
    ASSERT_TRUE(ann.WaitForLine([](const std::string& line) {
        return line.rfind(":Parlomat!", 0) == 0 && IrcPeer::CommandOf(line) == "JOIN";
    }));
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return robot.Got("366"); }, kServerTimeout));  // end of the names
    ASSERT_NE(robot.client.Channels.Find("#parlo"), nullptr);

    // A private message both ways.
    ASSERT_TRUE(ann.SendLine("PRIVMSG Parlomat :hello robot"));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return std::find(robot.received.begin(), robot.received.end(),
                             ":ann!~ann@127.0.0.1 PRIVMSG Parlomat :hello robot") !=
                   robot.received.end();
        },
        kServerTimeout))
        << (robot.received.empty() ? "" : robot.received.back());
    robot.client.SendPrivMsg("ann", "hello ann");
    EXPECT_TRUE(ann.WaitForLine([](const std::string& line) {
        return line.find(" PRIVMSG ann :hello ann") != std::string::npos;
    }));

    // A text longer than one line arrives whole, in pieces, and costs no connection: the server
    // passes each piece on with the robot's prefix in front and must not have to cut it.
    std::string longText;
    for (int i = 0; i < 120; ++i) {
        longText += (i == 0 ? "word" : " word") + std::to_string(i);
    }
    robot.client.SendPrivMsg("#parlo", longText);
    std::string arrived;
    while (arrived.size() < longText.size()) {
        const auto line = ann.WaitForLine(
            [](const std::string& l) { return l.find(" PRIVMSG #parlo :") != std::string::npos; });
        ASSERT_TRUE(line.has_value()) << arrived;
        EXPECT_LE(line->size(), 510u);
        if (!arrived.empty())
            arrived += " ";
        arrived += line->substr(line->find(" :") + 2);
    }
    EXPECT_EQ(arrived, longText);
    EXPECT_TRUE(robot.client.IsConnected());

    // Quit: the server answers with ERROR and closes; the reader ends and says why.
    robot.client.SendQuit("Client Quit");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !robot.ended.empty(); }, kServerTimeout));
    EXPECT_TRUE(robot.Got("ERROR"));
    EXPECT_EQ(robot.ended, (std::vector<std::string>{"Connection Closed Gracefully."}));
    EXPECT_FALSE(robot.client.IsConnected());
    EXPECT_TRUE(ann.WaitForLine([](const std::string& line) {
        return line.rfind(":Parlomat!", 0) == 0 && IrcPeer::CommandOf(line) == "QUIT";
    }));
}

TEST(IrcClientAgainstNgircd, a_password_and_a_message_of_the_day) {
    NgircdOptions options;
    options.motd = true;
    options.password = "letmein";
    NgircdServer server(options);
    ASSERT_TRUE(server.Started()) << server.Error();

    struct Case {
        const char* name;
        std::string password;
        bool welcomed;
    };
    const Case cases[] = {
        {"right password", "letmein", true},
        {"wrong password", "wrong", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Robot robot(server.Port(), "Parlomat");
        robot.client.SetPassword(c.password);
        robot.client.BoundIP = "127.0.0.1";
        robot.client.ConnectToServer();
        ASSERT_GE(robot.sent.size(), 2u);
        EXPECT_EQ(robot.sent[0], "CAP LS 302");
        EXPECT_EQ(robot.sent[1], "PASS " + c.password);
        EXPECT_EQ(robot.sent.back(), "USER parlo 127.0.0.1 127.0.0.1 :Parlo test robot");
        if (c.welcomed) {
            ASSERT_TRUE(ProcessEventsUntil([&] { return robot.Got("376"); }, kServerTimeout));
            EXPECT_TRUE(robot.Got("375"));
            robot.client.SendQuit("Client Quit");
        }
        ASSERT_TRUE(ProcessEventsUntil([&] { return !robot.ended.empty(); }, kServerTimeout));
        EXPECT_EQ(robot.Got("001"), c.welcomed);
        EXPECT_FALSE(robot.client.IsConnected());
    }
}

TEST(IrcClientAgainstNgircd, closing_while_registered_ends_the_reader_quietly) {
    NgircdServer server;
    ASSERT_TRUE(server.Started()) << server.Error();
    Robot robot(server.Port(), "Parlomat");
    robot.client.ConnectToServer();
    ASSERT_TRUE(ProcessEventsUntil([&] { return robot.Got("001"); }, kServerTimeout));
    robot.client.CloseConnection();
    EXPECT_FALSE(robot.client.IsConnected());
    EXPECT_EQ(robot.client.State(), irc::stDisconnected);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return robot.client.ReaderThread() == nullptr; }, kServerTimeout));
    EXPECT_TRUE(robot.ended.empty());
    // Reconnecting works, and the server name of the first connection goes into the USER line.
    // The registration ended with CAP END: ngircd negotiates capabilities we do not use.
    const std::string local = FieldOf(robot.sent[2], 2);
    robot.client.ConnectToServer();
    EXPECT_EQ(robot.sent.back(),
              "USER parlo " + local + " " + server.Name() + " :Parlo test robot");
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return std::count_if(
                       robot.received.begin(), robot.received.end(),
                       [](const std::string& l) { return IrcPeer::CommandOf(l) == "001"; }) == 2;
        },
        kServerTimeout));
}

}  // namespace
