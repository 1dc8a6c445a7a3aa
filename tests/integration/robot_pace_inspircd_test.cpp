// The robot's sending pace against InspIRCd, a server that disconnects a client whose unread
// lines pass 8 KiB: at the default pace many users at once get every answer and every mirror
// and the robot stays; with pacing off the same kind of rush costs it the connection, which shows
// that the first half can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/conversationtext.h"
#include "tests/integration/robotrig.h"
#include "tests/support/ngircd.h"
#include "tests/support/scriptserver.h"
#include "tests/support/tempfolder.h"

using namespace robottest;
using profiles::Setting;

namespace {

constexpr int kUsers = 10;
constexpr int kMessagesPerUser = 3;

std::string UserNick(int user) {
    return "user" + std::to_string(user);
}

std::string MessageFor(int message, const std::string& padding = "") {
    return "hello number " + std::to_string(message) + padding;
}

// Lets peer read what has arrived; a few milliseconds, since it reads only while some of its
// time limit is left.
void ReadArrived(testsupport::IrcPeer& peer) {
    peer.WaitForLine([](const std::string&) { return false; }, std::chrono::milliseconds(3));
}

// The robot's lines to target that peer has received so far.
std::vector<std::string> FromRobotTo(testsupport::IrcPeer& peer, const std::string& target) {
    ReadArrived(peer);
    std::vector<std::string> texts;
    for (const std::string& line : peer.Received()) {
        if (FromRobot(line)) {
            if (const auto text = TextOf(line, "PRIVMSG", target))
                texts.push_back(*text);
        }
    }
    return texts;
}

bool RobotQuitSeen(testsupport::IrcPeer& peer) {
    ReadArrived(peer);
    return std::any_of(peer.Received().begin(), peer.Received().end(), [](const std::string& l) {
        return FromRobot(l) && testsupport::IrcPeer::CommandOf(l) == "QUIT";
    });
}

class RobotPaceOnInspircd : public testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = testsupport::ScriptServer::Missing("start-inspircd.sh");
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        // More than three connections from one address; the flood limits stay as shipped.
        port = testsupport::FreeLoopbackPort();
        server = std::make_unique<testsupport::ScriptServer>(
            "inspircd", std::vector<int>{port},
            std::vector<testsupport::EnvironmentVariable>{{"LOOSE_LIMITS", "1"}});
        ASSERT_TRUE(server->Started()) << server->Error();
    }

    // The watcher in the command channel sees the mirrors; the users talk to the robot.
    void ConnectPeople(RobotRig& rig) {
        watcher = rig.Connect("watcher", kCommandChannel);
        for (int u = 1; u <= kUsers; ++u)
            users.push_back(rig.Connect(UserNick(u)));
    }
    testsupport::IrcPeer& User(int u) { return *users[static_cast<std::size_t>(u - 1)]; }

    std::string ServerLog() const { return testsupport::ReadBytes(server->Dir() + "/server.log"); }

    int port = 0;
    std::unique_ptr<testsupport::ScriptServer> server;
    std::unique_ptr<testsupport::IrcPeer> watcher;
    std::vector<std::unique_ptr<testsupport::IrcPeer>> users;
};

TEST_F(RobotPaceOnInspircd, ten_users_at_once_get_every_answer_and_mirror_at_the_default_pace) {
    RobotRig rig(port,
                 {{Setting::PasteQuerys, "TRUE"},
                  {Setting::SendBurst, profiles::KeyOf(Setting::SendBurst).defaultValue},
                  {Setting::SendInterval, profiles::KeyOf(Setting::SendInterval).defaultValue}});
    ASSERT_TRUE(rig.Ready()) << rig.Failure() << "\n" << ServerLog();
    ConnectPeople(rig);
    ASSERT_FALSE(testing::Test::HasFailure());

    const std::size_t sentBefore = rig.Sent().size();
    for (int u = 1; u <= kUsers; ++u) {
        for (int m = 1; m <= kMessagesPerUser; ++m) {
            User(u).SendLine(std::string("PRIVMSG ") + kRobotNick + " :" + MessageFor(m));
        }
    }

    constexpr std::size_t kAnswers = kUsers * kMessagesPerUser;
    constexpr std::size_t kMirrors = 2 * kAnswers;
    std::size_t answers = 0;
    std::size_t mirrors = 0;
    // Ninety lines after a burst of five at one a second take 85 s.
    rig.PumpUntil(
        [&] {
            answers = 0;
            for (int u = 1; u <= kUsers; ++u)
                answers += FromRobotTo(User(u), UserNick(u)).size();
            mirrors = FromRobotTo(*watcher, kCommandChannel).size();
            return (answers == kAnswers && mirrors == kMirrors) || RobotQuitSeen(*watcher) ||
                   !rig.Form().IRCClient.IsConnected();
        },
        std::chrono::seconds(150));

    EXPECT_EQ(answers, kAnswers);
    EXPECT_EQ(mirrors, kMirrors);

    EXPECT_FALSE(RobotQuitSeen(*watcher));
    EXPECT_TRUE(rig.Form().IRCClient.IsConnected());

    // Each user's mirrors keep their order: the queries in the order sent, and each answer
    // mirror after the query it answers.
    const std::vector<std::string> mirrored = FromRobotTo(*watcher, kCommandChannel);
    for (int u = 1; u <= kUsers; ++u) {
        SCOPED_TRACE(UserNick(u));
        const std::string answerMirror = app::AnswerMirror(UserNick(u), "");
        std::vector<std::size_t> queryAt;
        std::vector<std::size_t> answerAt;
        for (std::size_t i = 0; i < mirrored.size(); ++i) {
            if (mirrored[i].rfind(answerMirror, 0) == 0)
                answerAt.push_back(i);
            for (int m = 1; m <= kMessagesPerUser; ++m) {
                if (mirrored[i] == app::QueryMirror(UserNick(u), MessageFor(m)))
                    queryAt.push_back(i);
            }
        }
        ASSERT_EQ(queryAt.size(), static_cast<std::size_t>(kMessagesPerUser));
        ASSERT_EQ(answerAt.size(), static_cast<std::size_t>(kMessagesPerUser));
        for (int m = 0; m < kMessagesPerUser; ++m) {
            const auto at = static_cast<std::size_t>(m);
            EXPECT_EQ(mirrored[queryAt[at]], app::QueryMirror(UserNick(u), MessageFor(m + 1)));
            EXPECT_LT(queryAt[at], answerAt[at]);
        }
    }

    // The lines went at the pace: a burst of five, then one a second (timers never fire early).
    const auto& sent = rig.Sent();
    ASSERT_GE(sent.size(), sentBefore + kAnswers + kMirrors);
    const auto first = sent[sentBefore].at;
    const auto last = sent[sentBefore + kAnswers + kMirrors - 1].at;
    EXPECT_GE(last - first, std::chrono::seconds(kAnswers + kMirrors - 5 - 1));
}

TEST_F(RobotPaceOnInspircd, without_pacing_a_rush_of_users_gets_the_robot_thrown_out) {
    RobotRig rig(port, {{Setting::PasteQuerys, "TRUE"}, {Setting::SendInterval, "0"}});
    ASSERT_TRUE(rig.Ready()) << rig.Failure() << "\n" << ServerLog();
    ConnectPeople(rig);
    ASSERT_FALSE(testing::Test::HasFailure());

    // Each user sends as many lines at once as the server takes from a user without delay; long
    // messages make long query mirrors, so the robot's reply traffic is far beyond 8 KiB.
    const std::string padding = " " + std::string(200, 'z');
    for (int u = 1; u <= kUsers; ++u) {
        for (int m = 1; m <= 8; ++m) {
            User(u).SendLine(std::string("PRIVMSG ") + kRobotNick + " :" + MessageFor(m, padding));
        }
    }
    const bool thrownOut =
        rig.PumpUntil([&] { return RobotQuitSeen(*watcher); }, std::chrono::seconds(60));
    ASSERT_TRUE(thrownOut) << "the robot was not disconnected; server log:\n" << ServerLog();
    const auto quit = std::find_if(
        watcher->Received().begin(), watcher->Received().end(), [](const std::string& l) {
            return FromRobot(l) && testsupport::IrcPeer::CommandOf(l) == "QUIT";
        });
    EXPECT_NE(quit->find("RecvQ exceeded"), std::string::npos) << *quit;
    EXPECT_TRUE(rig.PumpUntil([&] { return !rig.Form().IRCClient.IsConnected(); }));
}

}  // namespace
