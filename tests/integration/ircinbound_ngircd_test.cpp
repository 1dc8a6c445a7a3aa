// The client's tables and inbound events against a real IRC server on the loopback address: a
// second user shares the robot's channel, talks, changes nick, parts, comes back, asks the
// robot's version and quits; the channel record and the events follow every step.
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
using testsupport::NgircdServer;
using testsupport::ProcessEventsUntil;
using Log = std::vector<std::string>;

// A real server on a busy machine may take longer than the in-process tests allow.
constexpr std::chrono::milliseconds kServerTimeout = 10s;

std::string Who(const irc::TIdIRCUser* user) {
    return user == nullptr ? "-" : user->Nick;
}
std::string Where(const irc::TIdIRCChannel* channel) {
    return channel == nullptr ? "-" : channel->Name;
}

// The robot's client, with the inbound events it raises written down as text lines.
struct Robot {
    irc::TIdIRC client;
    Log events;

    explicit Robot(int port) {
        client.Host = "127.0.0.1";
        client.Port = port;
        client.SetNick("Parlomat");
        client.SetUsername("parlo");
        client.SetRealName("Parlo test robot");
        irc::TIdIRCEvents& e = client.Events;
        e.OnJoined = [this](irc::TIdIRC&, irc::TIdIRCChannel* c) { Add("Joined " + Where(c)); };
        e.OnJoin = [this](irc::TIdIRC&, irc::TIdIRCUser* u, irc::TIdIRCChannel* c) {
            Add("Join " + Who(u) + " " + Where(c));
        };
        e.OnPart = [this](irc::TIdIRC&, irc::TIdIRCUser* u, irc::TIdIRCChannel* c) {
            Add("Part " + Who(u) + " " + Where(c) + " " + u->Reason);
        };
        e.OnQuit = [this](irc::TIdIRC&, irc::TIdIRCUser* u) { Add("Quit " + Who(u)); };
        e.OnNickChange = [this](irc::TIdIRC&, irc::TIdIRCUser* u, const std::string& n) {
            Add("NickChange " + Who(u) + " " + n);
        };
        e.OnMessage = [this](irc::TIdIRC&, irc::TIdIRCUser* u, irc::TIdIRCChannel* c,
                             const std::string& text) {
            Add("Message " + Who(u) + " " + Where(c) + " " + text);
        };
        e.OnCTCPQuery = [this](irc::TIdIRC&, irc::TIdIRCUser* u, irc::TIdIRCChannel* c,
                               const std::string& command, const std::string&, bool&) {
            Add("CTCPQuery " + Who(u) + " " + Where(c) + " " + command);
        };
        e.OnVoice = [this](irc::TIdIRC&, irc::TIdIRCUser* u, irc::TIdIRCChannel* c,
                           irc::TIdIRCUser* t) {
            Add("Voice " + Who(u) + " " + Where(c) + " " + Who(t));
        };
        e.OnNames = [this](irc::TIdIRC&, irc::TIdIRCUsers&, irc::TIdIRCChannel* c) {
            Add("Names " + Where(c));
        };
        e.OnChannelUpdate = [this](irc::TIdIRCChannel& c, irc::TIdIRCChannelUpdateType type,
                                   irc::TIdIRCUser* u, int info) {
            static const char* const names[] = {"cuMode", "cuTopic", "cuUser", "cuNames", "cuNick",
                                                "cuJoin", "cuPart",  "cuKick", "cuQuit"};
            if (type == irc::cuMode || type == irc::cuTopic)
                return;  // the server's channel defaults are its own business
            Add(std::string("Update ") + c.Name + " " + names[type] + " " + Who(u) + " " +
                std::to_string(info));
        };
    }

    void Add(std::string line) { events.push_back(std::move(line)); }
    Log Take() { return std::exchange(events, {}); }
    bool Saw(const std::string& line) const {
        return std::find(events.begin(), events.end(), line) != events.end();
    }
    // Waits until the event has been raised; the events up to and including it are returned.
    Log Until(const std::string& line) {
        EXPECT_TRUE(ProcessEventsUntil([&] { return Saw(line); }, kServerTimeout))
            << "waiting for " << line;
        return Take();
    }
    Log Members(const std::string& channel) const {
        const irc::TIdIRCChannel* record = client.Channels.Find(channel);
        if (record == nullptr)
            return {"(none)"};
        Log out;
        for (const auto& member : record->Members)
            out.push_back(member.Nick + ":" + std::to_string(member.Flags));
        return out;
    }
};

TEST(IrcInboundAgainstNgircd, a_second_user_comes_talks_renames_leaves_and_quits) {
    NgircdServer server;
    ASSERT_TRUE(server.Started()) << server.Error();

    // The guest opens the channel first and so is its operator; the robot learns that from the
    // names list when it joins.
    IrcPeer guest(server.Port());
    ASSERT_TRUE(guest.Register("guest"));
    ASSERT_TRUE(guest.SendLine("JOIN #parlo"));
    ASSERT_TRUE(guest.WaitForCommand("JOIN"));

    Robot robot(server.Port());
    robot.client.ConnectToServer();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return robot.client.State() == irc::stOnline; }, kServerTimeout));
    robot.client.JoinChannel("#parlo", "");
    EXPECT_EQ(robot.Until("Names #parlo"),
              (Log{"Joined #parlo", "Update #parlo cuNames - 0", "Names #parlo"}));
    // In the order the server lists them: the joining robot first.
    EXPECT_EQ(robot.Members("#parlo"), (Log{"Parlomat:0", "guest:1"}));
    ASSERT_NE(robot.client.Users.Find("guest"), nullptr);
    EXPECT_EQ(robot.client.Users.Find("guest")->RefCount, 1);  // held by the member entry
    EXPECT_TRUE(robot.client.Channels.Find("#PARLO")->Active);

    ASSERT_TRUE(guest.SendLine("PRIVMSG #parlo :hello robot"));
    EXPECT_EQ(robot.Until("Message guest #parlo hello robot"),
              Log{"Message guest #parlo hello robot"});
    EXPECT_EQ(robot.client.Users.Find("guest")->Address, "~guest@127.0.0.1");

    ASSERT_TRUE(guest.SendLine("MODE #parlo +v Parlomat"));
    EXPECT_EQ(robot.Until("Update #parlo cuUser Parlomat 2"),
              (Log{"Voice guest #parlo Parlomat", "Update #parlo cuUser Parlomat 2"}));

    ASSERT_TRUE(guest.SendLine("NICK guest2"));
    EXPECT_EQ(robot.Until("Update #parlo cuNick guest 1"),
              (Log{"NickChange guest guest2", "Update #parlo cuNick guest 1"}));
    EXPECT_EQ(robot.Members("#parlo"), (Log{"Parlomat:2", "guest2:1"}));
    EXPECT_EQ(robot.client.Users.Find("guest"), nullptr);
    ASSERT_NE(robot.client.Users.Find("guest2"), nullptr);

    ASSERT_TRUE(guest.SendLine("PART #parlo :bye"));
    EXPECT_EQ(robot.Until("Part guest2 #parlo bye"),
              (Log{"Update #parlo cuPart guest2 1", "Part guest2 #parlo bye"}));
    EXPECT_EQ(robot.Members("#parlo"), (Log{"Parlomat:2"}));

    ASSERT_TRUE(guest.SendLine("JOIN #parlo"));
    EXPECT_EQ(robot.Until("Join guest2 #parlo"),
              (Log{"Update #parlo cuJoin guest2 1", "Join guest2 #parlo"}));

    // A version query to the robot is answered by the client itself.
    ASSERT_TRUE(guest.SendLine("PRIVMSG Parlomat :\x01VERSION\x01"));
    EXPECT_EQ(robot.Until("CTCPQuery guest2 - VERSION"), Log{"CTCPQuery guest2 - VERSION"});
    EXPECT_TRUE(guest.WaitForLine([](const std::string& line) {
        return line.find(" NOTICE guest2 :\x01VERSION TIdIRC 1.061 by Orvald\x01") !=
               std::string::npos;
    }));

    ASSERT_TRUE(guest.SendLine("QUIT :gone"));
    EXPECT_EQ(robot.Until("Update #parlo cuQuit guest2 1"),
              (Log{"Quit guest2", "Update #parlo cuQuit guest2 1"}));
    EXPECT_EQ(robot.Members("#parlo"), (Log{"Parlomat:2"}));
    // The names list's record stays until the next connection, with the quit text.
    ASSERT_NE(robot.client.Users.Find("guest2"), nullptr);
    EXPECT_NE(robot.client.Users.Find("guest2")->Reason.find("gone"), std::string::npos);

    robot.client.SendQuit("Client Quit");
    EXPECT_TRUE(ProcessEventsUntil([&] { return !robot.client.IsConnected(); }, kServerTimeout));
    EXPECT_EQ(robot.client.Channels.Count(), 1);  // records stay after the connection ends
}

}  // namespace
