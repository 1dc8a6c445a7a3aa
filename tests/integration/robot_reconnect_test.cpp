// The robot losing its server and getting back onto it by itself: a real ngircd stopped and
// started again on the same port, the real main window, users played by scripted peers.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/cp1252.h"
#include "tests/integration/robotrig.h"
#include "tests/support/loopbackserver.h"

using namespace robottest;
using profiles::Setting;

namespace {

#define REQUIRE_RIG(rig) ASSERT_TRUE((rig).Ready()) << (rig).Failure()

bool MemoHasLineStartingWith(const RobotRig& rig, const std::string& start) {
    const auto lines = rig.MemoLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// The connection's place in the status line, beside the profile.
std::string StatusText(RobotRig& rig) {
    return platform::ToCp1252(rig.Form().ConnectionPanel()->text());
}

// The lines the robot sent from index `from` on.
std::vector<std::string> SentFrom(const RobotRig& rig, std::size_t from) {
    std::vector<std::string> lines;
    for (std::size_t i = from; i < rig.Sent().size(); ++i)
        lines.push_back(rig.Sent()[i].line);
    return lines;
}

bool InChannels(RobotRig& rig, std::initializer_list<const char*> channels) {
    return std::all_of(channels.begin(), channels.end(), [&](const char* channel) {
        return rig.Form().IRCClient.Channels.Find(channel) != nullptr;
    });
}

TEST(RobotReconnect, comes_back_after_a_server_restart_into_its_channels_and_answers) {
    RobotRig rig;
    REQUIRE_RIG(rig);
    // A channel with a key, where a user of the command channel sends the robot.
    auto keeper = rig.Connect("keeper", "#side");
    keeper->SendLine("MODE #side +k sesame");
    auto boss = rig.Connect("boss", kCommandChannel);
    boss->SendLine(std::string("PRIVMSG ") + kCommandChannel + " :!join #side sesame");
    ASSERT_TRUE(rig.PumpUntil([&] { return InChannels(rig, {"#side"}); }));
    // An answer still in its typing delay when the server goes.
    rig.Set(Setting::CharTime, "5000");
    auto early = rig.Connect("early");
    early->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    ASSERT_TRUE(rig.Settle(*early));
    rig.Set(Setting::CharTime, "0");

    rig.StopServer();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Form().Core().Reconnecting(); }));
    EXPECT_TRUE(MemoHasLineStartingWith(rig, "*** 1 answer not sent"));
    EXPECT_FALSE(rig.Form().OnlineButton()->isEnabled());
    EXPECT_TRUE(rig.Form().OfflineButton()->isEnabled());
    EXPECT_EQ(StatusText(rig).rfind("Reconnecting in ", 0), 0u) << StatusText(rig);
    EXPECT_TRUE(rig.Form().StatusPanel()->text().startsWith("Profile: "));  // still beside it

    const std::size_t sentBefore = rig.Sent().size();
    ASSERT_TRUE(rig.StartServerAgain()) << rig.Failure();
    // Back within the first waits (2 s, 4 s, 8 s, each up to a fifth longer).
    // The channel table is filled anew by the joins of the new connection.
    const std::string reconnected =
        "*** Reconnected to 127.0.0.1 port " + std::to_string(rig.Port()) + " (try ";
    ASSERT_TRUE(rig.PumpUntil(
        [&] {
            return MemoHasLineStartingWith(rig, reconnected) &&
                   InChannels(rig, {kCommandChannel, "#side"});
        },
        20s))
        << "memo:\n"
        << ::testing::PrintToString(rig.MemoLines());
    const auto sent = SentFrom(rig, sentBefore);
    const auto commandJoin =
        std::find(sent.begin(), sent.end(), std::string("JOIN ") + kCommandChannel);
    const auto sideJoin = std::find(sent.begin(), sent.end(), "JOIN #side sesame");
    EXPECT_NE(commandJoin, sent.end());
    EXPECT_NE(sideJoin, sent.end());
    EXPECT_LT(commandJoin, sideJoin);  // the command channel first, as after Online
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& l) { return l.rfind("PRIVMSG early ", 0) == 0; }),
              0);  // the dropped answer is not sent late
    EXPECT_EQ(StatusText(rig).rfind("Reconnecting", 0), std::string::npos);
    EXPECT_TRUE(rig.ErrorBoxTexts().empty());
    EXPECT_FALSE(rig.Form().OnlineButton()->isEnabled());
    EXPECT_TRUE(rig.Form().OfflineButton()->isEnabled());

    auto ann = rig.Connect("ann");
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    EXPECT_EQ(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann"), std::optional<std::string>("Hi there!"));
}

TEST(RobotReconnect, a_port_corrected_while_reconnecting_counts_from_the_next_try) {
    RobotRig rig;
    REQUIRE_RIG(rig);
    int wrongPort = 0;
    {
        testsupport::LoopbackServer closed;  // a port that nothing listens on once it is gone
        wrongPort = closed.Port();
    }
    rig.Set(Setting::Port, std::to_string(wrongPort));
    rig.StopServer();
    ASSERT_TRUE(rig.StartServerAgain()) << rig.Failure();
    const std::string failed =
        "*** Try 1 to 127.0.0.1 port " + std::to_string(wrongPort) + " failed: ";
    ASSERT_TRUE(rig.PumpUntil([&] { return MemoHasLineStartingWith(rig, failed); }, 15s));
    // The operator corrects the port in the options while the robot waits for its next try.
    rig.Set(Setting::Port, std::to_string(rig.Port()));
    ASSERT_TRUE(rig.PumpUntil([&] { return InChannels(rig, {kCommandChannel}); }, 20s));
    EXPECT_TRUE(MemoHasLineStartingWith(
        rig, "*** Reconnected to 127.0.0.1 port " + std::to_string(rig.Port()) + " (try 2)"));
    EXPECT_TRUE(rig.ErrorBoxTexts().empty());  // a failed try shows no error box
    // ... and is told in one memo line, not again as a failed connect of the operator's.
    EXPECT_FALSE(MemoHasLineStartingWith(
        rig, "*** Connecting to 127.0.0.1 port " + std::to_string(wrongPort) + " failed"));
}

TEST(RobotReconnect, offline_during_a_wait_sends_nothing_more_and_tries_no_more) {
    RobotRig rig;
    REQUIRE_RIG(rig);
    rig.StopServer();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Form().Core().Reconnecting(); }));
    rig.Form().OfflineButton()->click();
    EXPECT_EQ(rig.MemoLines().back(), "*** Reconnecting stopped");
    EXPECT_TRUE(rig.Form().OnlineButton()->isEnabled());
    EXPECT_FALSE(rig.Form().OfflineButton()->isEnabled());
    EXPECT_EQ(StatusText(rig).rfind("Reconnecting", 0), std::string::npos);

    const std::size_t sent = rig.Sent().size();
    ASSERT_TRUE(rig.StartServerAgain()) << rig.Failure();
    rig.PumpFor(8s);  // longer than the first two waits together
    EXPECT_EQ(SentFrom(rig, sent), std::vector<std::string>{});
    EXPECT_FALSE(rig.Form().IRCClient.IsConnected());
    EXPECT_EQ(rig.MemoLines().back(), "*** Reconnecting stopped");
    EXPECT_TRUE(rig.ErrorBoxTexts().empty());
}

TEST(RobotReconnect, switched_off_the_robot_stays_offline_as_before) {
    RobotRig rig({{Setting::AutoReconnect, "FALSE"}});
    REQUIRE_RIG(rig);
    rig.StopServer();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Form().IRCClient.IsConnected(); }));
    ASSERT_TRUE(rig.StartServerAgain()) << rig.Failure();
    rig.PumpFor(3s);  // longer than the first wait
    EXPECT_FALSE(rig.Form().IRCClient.IsConnected());
    EXPECT_FALSE(MemoHasLineStartingWith(rig, "*** Reconnecting"));
    // The buttons track the operator's presses, as they always did.
    EXPECT_FALSE(rig.Form().OnlineButton()->isEnabled());
    EXPECT_TRUE(rig.Form().OfflineButton()->isEnabled());
}

}  // namespace
