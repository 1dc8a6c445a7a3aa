// The robot under floods on a real server, with the profile's defaults for the typing delay, the
// sending pace and the flood limits: users who flood it do not keep the others waiting, a peer
// that answers every answer at once is stopped, and a storm of CTCP requests gets few replies.
// The server takes every line at once (its flood penalty is off in the test configuration), so
// the robot sees each flood as it was sent. Waits and counts are printed for information; the
// checks are generous.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/integration/robotrig.h"

using namespace robottest;
using profiles::Setting;

namespace {

#define REQUIRE_RIG(rig) ASSERT_TRUE((rig).Ready()) << (rig).Failure()

// The profile's own defaults for everything this file is about.
std::map<Setting, std::string> Defaults(std::initializer_list<Setting> settings) {
    std::map<Setting, std::string> values;
    for (const Setting setting : settings)
        values[setting] = profiles::KeyOf(setting).defaultValue;
    return values;
}

std::map<Setting, std::string> DefaultProtection() {
    return Defaults({Setting::CharTime, Setting::SendBurst, Setting::SendInterval,
                     Setting::FloodMessages, Setting::FloodSeconds, Setting::IgnoreSeconds});
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// How many lines the robot wrote that begin with prefix.
std::size_t SentStartingWith(RobotRig& rig, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(rig.Sent().begin(), rig.Sent().end(),
                      [&](const SentLine& sent) { return sent.line.rfind(prefix, 0) == 0; }));
}

std::size_t MemoCount(RobotRig& rig, const std::string& line) {
    const auto memo = rig.MemoLines();
    return static_cast<std::size_t>(std::count(memo.begin(), memo.end(), line));
}

// Quits a peer and waits for the server to close it: a flooder's connection dropped with lines
// still queued on the server's side makes the test server spin.
void QuitAndWait(RobotRig& rig, testsupport::IrcPeer& peer) {
    peer.SendLine("QUIT :done");
    rig.Await(peer, [](const std::string& line) {
        return testsupport::IrcPeer::CommandOf(line) == "ERROR";
    });
}

void ExpectStillOnline(RobotRig& rig) {
    EXPECT_TRUE(rig.Form().IRCClient.IsConnected());
    EXPECT_EQ(rig.Form().IRCClient.State(), irc::stOnline);
    EXPECT_EQ(SentStartingWith(rig, "QUIT"), 0u);
}

}  // namespace

TEST(RobotFlood, five_flooders_do_not_keep_a_sixth_user_waiting) {
    RobotRig rig(DefaultProtection());
    REQUIRE_RIG(rig);
    constexpr int kFlooders = 5;
    constexpr int kMessages = 30;
    std::vector<std::unique_ptr<testsupport::IrcPeer>> flooders;
    for (int f = 1; f <= kFlooders; ++f)
        flooders.push_back(rig.Connect("flood" + std::to_string(f)));
    auto sixth = rig.Connect("sixth");

    for (int m = 1; m <= kMessages; ++m) {
        for (auto& flooder : flooders)
            flooder->SendLine(std::string("PRIVMSG ") + kRobotNick + " :message number " +
                              std::to_string(m));
    }
    rig.PumpFor(500ms);  // a moment later
    const auto asked = Clock::now();
    sixth->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    const auto answer = rig.AwaitFromRobot(*sixth, "PRIVMSG", "sixth", 60s);
    const double waited = Seconds(Clock::now() - asked);
    ASSERT_TRUE(answer.has_value()) << "the sixth user got no answer";
    EXPECT_EQ(*answer, "Hi there!");
    EXPECT_LT(waited, 15.0);

    // Whatever the robot still had for the flooders has gone out by now.
    rig.PumpFor(5s);
    std::size_t floodAnswers = 0;
    for (int f = 1; f <= kFlooders; ++f) {
        const std::string nick = "flood" + std::to_string(f);
        SCOPED_TRACE(nick);
        floodAnswers += SentStartingWith(rig, "PRIVMSG " + nick + " :");
        EXPECT_EQ(
            MemoCount(rig, "*** " + nick + " sent more than 5 messages in 10 s: ignored for 60 s"),
            1u);
        // What the flooder sent after being ignored left no trace in the files.
        EXPECT_LE(ReadLines(rig.UserFile(nick, nick + ".log")).size(), 6u);
    }
    EXPECT_LT(floodAnswers, static_cast<std::size_t>(kFlooders * kMessages) / 10);
    std::printf(
        "[ flood    ] %d users sent %d messages each at once; the sixth user's answer "
        "came after %.2f s (its typing delay is %.1f s); %zu answers went to the "
        "flooders\n",
        kFlooders, kMessages, waited, 0.3 * std::string("Hi there!").size(), floodAnswers);

    ExpectStillOnline(rig);
    for (auto& flooder : flooders)
        QuitAndWait(rig, *flooder);
}

TEST(RobotFlood, a_peer_that_answers_every_answer_at_once_is_stopped_within_a_few_rounds) {
    RobotRig rig(DefaultProtection());
    REQUIRE_RIG(rig);
    auto peer = rig.Connect("otherbot");
    peer->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    int rounds = 0;
    // Another robot: every answer is answered at once.
    while (rig.AwaitFromRobot(*peer, "PRIVMSG", "otherbot", 10s)) {
        ++rounds;
        peer->SendLine(std::string("PRIVMSG ") + kRobotNick + " :and what do you say to that");
        ASSERT_LT(rounds, 20) << "the loop did not end";
    }
    std::printf("[ flood    ] the robot answered the looping peer %d times\n", rounds);
    EXPECT_LE(rounds, 6);
    EXPECT_EQ(MemoCount(rig,
                        "*** otherbot answers faster than anyone types: taken for a robot, "
                        "ignored for 10 min"),
              1u);
    // The robot goes on with everybody else.
    auto ann = rig.Connect("ann");
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    EXPECT_EQ(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann", 15s), "Hi there!");
    ExpectStillOnline(rig);
}

TEST(RobotFlood, a_ctcp_storm_from_twenty_nicks_gets_few_replies_and_a_user_is_answered_promptly) {
    RobotRig rig(DefaultProtection());
    REQUIRE_RIG(rig);
    constexpr int kNicks = 20;
    std::vector<std::unique_ptr<testsupport::IrcPeer>> askers;
    for (int n = 1; n <= kNicks; ++n)
        askers.push_back(rig.Connect("asker" + std::to_string(n)));
    auto ann = rig.Connect("ann");
    // A notice ann sends after the storm arrives after it: the robot has read the storm then.
    for (int round = 0; round < 3; ++round) {
        for (auto& asker : askers) {
            asker->SendLine(std::string("PRIVMSG ") + kRobotNick + " :\x01VERSION\x01");
            asker->SendLine(std::string("PRIVMSG ") + kRobotNick + " :\x01TIME\x01");
        }
    }
    ASSERT_TRUE(rig.Settle(*ann));

    const auto asked = Clock::now();
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    const auto answer = rig.AwaitFromRobot(*ann, "PRIVMSG", "ann", 30s);
    const double waited = Seconds(Clock::now() - asked);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, "Hi there!");
    EXPECT_LT(waited, 10.0);

    const std::size_t replies = SentStartingWith(rig, "NOTICE asker");
    std::printf(
        "[ flood    ] %d CTCP requests from %d nicks got %zu replies; a user who wrote "
        "afterwards was answered after %.2f s\n",
        kNicks * 6, kNicks, replies, waited);
    EXPECT_LE(replies, 8u);  // 4 in any 10 s
    EXPECT_GE(replies, 1u);
    EXPECT_EQ(MemoCount(rig, "*** 1 CTCP request not answered (flood)"), 1u);
    // None of it was taken for chat.
    EXPECT_EQ(SentStartingWith(rig, "PRIVMSG asker"), 0u);
    EXPECT_FALSE(std::filesystem::exists(rig.UserFile("asker1", "asker1.log")));
    ExpectStillOnline(rig);
    for (auto& asker : askers)
        QuitAndWait(rig, *asker);
}
