// The robot typing its answers on a real server: reception goes on during every typing delay, so
// the server's PINGs are answered and other users' conversations go on side by side, while each
// user's own answers keep the order of their messages. Going offline gives up what still waits.
#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>

#include "tests/integration/robotrig.h"

using namespace robottest;
using profiles::Setting;

namespace {

long Milliseconds(Clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void Ask(testsupport::IrcPeer& peer, const std::string& text) {
    peer.SendLine(std::string("PRIVMSG ") + kRobotNick + " :" + text);
}

std::vector<std::string> LogWithoutTimes(const std::string& path) {
    std::vector<std::string> lines;
    for (const auto& line : ReadLines(path)) {
        lines.push_back(WithoutTime(line));
    }
    return lines;
}

}  // namespace

#define REQUIRE_RIG(rig) ASSERT_TRUE((rig).Ready()) << (rig).Failure()

TEST(RobotTyping,
     a_delay_longer_than_the_servers_ping_timeout_costs_neither_connection_nor_answer) {
    // The server pings after 5 s of silence and drops a client that has not answered 5 s later;
    // the answer takes 12.6 s (1400 ms for each of 9 characters).
    testsupport::NgircdOptions strict;
    strict.pingTimeout = 5;
    strict.pongTimeout = 5;
    RobotRig rig({{Setting::CharTime, "1400"}}, strict);
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");
    std::vector<Clock::time_point> pingsHandled;
    rig.Form().IRCClient.Events.OnReceive = [&](irc::TIdIRC&, const std::string& line) {
        if (line.rfind("PING ", 0) == 0) {
            pingsHandled.push_back(Clock::now());
        }
    };

    const auto askedAt = Clock::now();
    Ask(*ann, "hello");
    const auto answer = rig.AwaitFromRobot(*ann, "PRIVMSG", "ann", 30s);
    const auto answeredAt = Clock::now();
    ASSERT_TRUE(answer.has_value()) << "server log:\n" << rig.Server().Log();
    EXPECT_EQ(*answer, "Hi there!");
    EXPECT_GE(Milliseconds(answeredAt - askedAt), 12600);
    EXPECT_TRUE(rig.Form().IRCClient.IsConnected());

    // The server did ping the robot while it typed, and the robot answered at once.
    const auto ping = std::find_if(pingsHandled.begin(), pingsHandled.end(),
                                   [&](auto at) { return at > askedAt && at < answeredAt; });
    ASSERT_NE(ping, pingsHandled.end()) << "no PING came while the robot typed";
    const auto pong = std::find_if(rig.Sent().begin(), rig.Sent().end(), [&](auto& s) {
        return s.line.rfind("PONG", 0) == 0 && s.at >= *ping;
    });
    ASSERT_NE(pong, rig.Sent().end()) << "the PING was not answered";
    EXPECT_LT(Milliseconds(pong->at - *ping), 1000);
    const auto log = LogWithoutTimes(rig.UserFile("ann", "ann.log"));
    EXPECT_EQ(log, (std::vector<std::string>{"<ann> hello", "<Parlomat> Hi there!"}));
}

TEST(RobotTyping, a_second_users_short_answer_does_not_wait_for_the_first_users_long_one) {
    // 200 ms a character: ann's 18 characters take 3.6 s, bob's 9 take 1.8 s.
    RobotRig rig({{Setting::CharTime, "200"}});
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");
    auto bob = rig.Connect("bob");

    const auto annAsked = Clock::now();
    Ask(*ann, "how old are you");
    rig.PumpFor(300ms);
    const auto bobAsked = Clock::now();
    Ask(*bob, "hi");

    ASSERT_EQ(rig.AwaitFromRobot(*bob, "PRIVMSG", "bob"), "Hi there!");
    const auto bobAnswered = Clock::now();
    ASSERT_EQ(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann"), "I am 18 years old.");
    const auto annAnswered = Clock::now();

    EXPECT_GE(Milliseconds(bobAnswered - bobAsked), 1800);
    EXPECT_LT(Milliseconds(bobAnswered - bobAsked), 3000) << "bob waited for ann's delay";
    EXPECT_GE(Milliseconds(annAnswered - annAsked), 3600);
    EXPECT_LT(Milliseconds(annAnswered - annAsked), 5000) << "ann waited for bob's delay";
}

TEST(RobotTyping, one_users_quick_messages_are_answered_in_order_one_after_the_other) {
    // 100 ms a character: 0.9 s for the first answer, then 1.8 s for the second.
    RobotRig rig({{Setting::CharTime, "100"}});
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");

    const auto asked = Clock::now();
    Ask(*ann, "hello");
    Ask(*ann, "how old are you");
    ASSERT_EQ(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann"), "Hi there!");
    const auto first = Clock::now();
    ASSERT_EQ(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann"), "I am 18 years old.");
    const auto second = Clock::now();

    EXPECT_GE(Milliseconds(first - asked), 900);
    EXPECT_LT(Milliseconds(first - asked), 2700) << "the second answer went first";
    EXPECT_GE(Milliseconds(second - asked), 2700) << "the second delay began before the first "
                                                     "answer went out";
    EXPECT_EQ(LogWithoutTimes(rig.UserFile("ann", "ann.log")),
              (std::vector<std::string>{"<ann> hello", "<ann> how old are you",
                                        "<Parlomat> Hi there!", "<Parlomat> I am 18 years old."}));
}

TEST(RobotTyping, offline_during_the_delays_sends_nothing_more_and_counts_what_is_given_up) {
    RobotRig rig({{Setting::CharTime, "100"}, {Setting::PasteQuerys, "TRUE"}});
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");
    auto bob = rig.Connect("bob");

    Ask(*ann, "hello");
    Ask(*ann, "how old are you");
    Ask(*bob, "hi");
    ASSERT_TRUE(rig.PumpUntil([&] {
        return ReadLines(rig.UserFile("ann", "ann.log")).size() == 2 &&
               ReadLines(rig.UserFile("bob", "bob.log")).size() == 1;
    }));
    const auto sentBefore = rig.Sent().size();

    const auto pressed = Clock::now();
    rig.Form().OfflineButton()->click();
    EXPECT_LT(Milliseconds(Clock::now() - pressed), 500);
    // At once, not when the answers come due.
    EXPECT_EQ(rig.MemoLines().back(), "*** 3 answers not sent");

    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Form().IRCClient.IsConnected(); }));
    rig.PumpFor(3000ms);  // past every delay

    const std::vector<SentLine> after(rig.Sent().begin() + static_cast<long>(sentBefore),
                                      rig.Sent().end());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].line, "QUIT :Client Quit");
    EXPECT_EQ(LogWithoutTimes(rig.UserFile("ann", "ann.log")),
              (std::vector<std::string>{"<ann> hello", "<ann> how old are you"}));
    EXPECT_EQ(LogWithoutTimes(rig.UserFile("bob", "bob.log")),
              std::vector<std::string>{"<bob> hi"});
    const auto memo = rig.MemoLines();
    EXPECT_EQ(std::count_if(memo.begin(), memo.end(),
                            [](const std::string& l) {
                                return l.find("answers not sent") != std::string::npos;
                            }),
              1);
}
