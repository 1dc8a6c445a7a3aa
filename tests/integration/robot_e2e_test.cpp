// The robot end to end: its real main window online on a real server, users played by scripted
// peers. What is checked is what a user and the operator see: the answers, the mirror lines in
// the command channel, the files in the robot's folder and the memo.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "app/conversationtext.h"
#include "tests/integration/robotrig.h"

namespace fs = std::filesystem;
using namespace robottest;
using profiles::Setting;

namespace {

std::string MemoryWithFlags(std::initializer_list<int> groups) {
    std::string bytes;
    for (int g = 1; g <= 100; ++g) {
        bytes += std::find(groups.begin(), groups.end(), g) != groups.end() ? "1\r\n" : "0\r\n";
    }
    return bytes;
}

// The robot's lines to target with this command, in order.
std::vector<std::string> RobotLinesTo(const testsupport::IrcPeer& peer, const std::string& command,
                                      const std::string& target) {
    std::vector<std::string> texts;
    for (const auto& line : peer.Received()) {
        if (FromRobot(line)) {
            if (auto text = TextOf(line, command, target)) {
                texts.push_back(*text);
            }
        }
    }
    return texts;
}

long Milliseconds(Clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace

#define REQUIRE_RIG(rig) ASSERT_TRUE((rig).Ready()) << (rig).Failure()

TEST(RobotEndToEnd, private_hello_is_remembered_logged_mirrored_and_answered_after_the_delay) {
    RobotRig rig({{Setting::CharTime, "30"}, {Setting::PasteQuerys, "TRUE"}});
    REQUIRE_RIG(rig);
    auto watcher = rig.Connect("watcher", kCommandChannel);
    auto ann = rig.Connect("ann");

    const auto sentBefore = rig.Sent().size();
    const auto askedAt = Clock::now();
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    const auto answer = rig.AwaitFromRobot(*ann, "PRIVMSG", "ann");
    const auto answeredAt = Clock::now();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, "Hi there!");
    // CharTime 30 ms for each of the 9 characters.
    EXPECT_GE(Milliseconds(answeredAt - askedAt), 270);
    EXPECT_LT(Milliseconds(answeredAt - askedAt), 5000);

    // The robot's own order: query mirror, the delay, answer mirror, answer.
    const std::vector<SentLine> sent(rig.Sent().begin() + static_cast<long>(sentBefore),
                                     rig.Sent().end());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].line,
              std::string("PRIVMSG ") + kCommandChannel + " :" + app::QueryMirror("ann", "hello"));
    EXPECT_EQ(sent[1].line, std::string("PRIVMSG ") + kCommandChannel + " :" +
                                app::AnswerMirror("ann", "Hi there!"));
    EXPECT_EQ(sent[2].line, "PRIVMSG ann :Hi there!");
    EXPECT_GE(Milliseconds(sent[1].at - sent[0].at), 269);

    // The watcher in the command channel got both mirrors, byte for byte.
    ASSERT_TRUE(rig.Await(*watcher, [](const std::string& l) {
        return FromRobot(l) && TextOf(l, "PRIVMSG", kCommandChannel) &&
               l.find("-->") != std::string::npos;
    }));
    EXPECT_EQ(RobotLinesTo(*watcher, "PRIVMSG", kCommandChannel),
              (std::vector<std::string>{app::QueryMirror("ann", "hello"),
                                        app::AnswerMirror("ann", "Hi there!")}));

    EXPECT_EQ(ReadBytes(rig.UserFile("ann", "memory.PM2")), MemoryWithFlags({3}));
    const auto log = ReadLines(rig.UserFile("ann", "ann.log"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[0]), "<ann> hello");
    EXPECT_EQ(WithoutTime(log[1]), "<Parlomat> Hi there!");
    const auto memo = rig.MemoLines();
    EXPECT_EQ(std::count(memo.begin(), memo.end(), "<ann> hello"), 1);
}

TEST(RobotEndToEnd, unknown_messages_fall_back_and_are_logged_unless_switched_off) {
    RobotRig rig;
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");

    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :What's UP, Doc?!");
    EXPECT_EQ(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann"), "What do you mean?");
    EXPECT_EQ(ReadLines(rig.BaseDir() + "UnknownReply.log"),
              std::vector<std::string>{"What's UP, Doc?!"});

    rig.Set(Setting::SaveUnknownReply, "FALSE");
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :nothing known");
    EXPECT_EQ(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann"), "What do you mean?");
    EXPECT_EQ(ReadLines(rig.BaseDir() + "UnknownReply.log"),
              std::vector<std::string>{"What's UP, Doc?!"});
    EXPECT_EQ(ReadBytes(rig.UserFile("ann", "memory.PM2")), MemoryWithFlags({}));
}

TEST(RobotEndToEnd, two_users_keep_their_own_topics) {
    RobotRig rig;
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");
    auto bob = rig.Connect("bob");
    auto ask = [&](testsupport::IrcPeer& peer, const std::string& nick, const std::string& text) {
        peer.SendLine(std::string("PRIVMSG ") + kRobotNick + " :" + text);
        return rig.AwaitFromRobot(peer, "PRIVMSG", nick).value_or("<no answer>");
    };

    EXPECT_EQ(ask(*ann, "ann", "hello"), "Hi there!");
    EXPECT_EQ(ask(*bob, "bob", "how old are you"), "I am 18 years old.");
    EXPECT_EQ(ask(*bob, "bob", "hi"), "Hi there!") << "ann's topic leaked into bob's memory";
    EXPECT_EQ(ask(*ann, "ann", "hi again"), "We talked about that already.");
    EXPECT_EQ(ask(*ann, "ann", "How old are you?"), "I am 18 years old.");
    EXPECT_EQ(ask(*bob, "bob", "HOW OLD ARE YOU"), "We talked about that already.");

    EXPECT_EQ(ReadBytes(rig.UserFile("ann", "memory.PM2")), MemoryWithFlags({3, 4}));
    EXPECT_EQ(ReadBytes(rig.UserFile("bob", "memory.PM2")), MemoryWithFlags({3, 4}));
    EXPECT_EQ(ReadLines(rig.UserFile("ann", "ann.log")).size(), 6u);
    EXPECT_EQ(ReadLines(rig.UserFile("bob", "bob.log")).size(), 6u);
}

TEST(RobotEndToEnd, ctcp_version_in_private_gets_the_component_notice_only) {
    RobotRig rig;
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :\x01VERSION\x01");
    ASSERT_TRUE(rig.PumpUntil([&] {
        ann->WaitForLine([](const std::string&) { return false; }, 3ms);
        return !RobotLinesTo(*ann, "NOTICE", "ann").empty();
    }));
    // A chat message after it is answered: whatever the request had started would be done by
    // then, and it is the only answer ann gets.
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    EXPECT_EQ(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann"), "Hi there!");
    EXPECT_EQ(RobotLinesTo(*ann, "PRIVMSG", "ann"), std::vector<std::string>{"Hi there!"});
    const auto notices = RobotLinesTo(*ann, "NOTICE", "ann");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind("\x01VERSION ", 0), 0u) << notices[0];
    // No chat: no unknown reply, no log line, nothing remembered.
    EXPECT_FALSE(std::filesystem::exists(rig.BaseDir() + "UnknownReply.log"));
    const auto log = ReadLines(rig.UserFile("ann", "ann.log"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[0]), "<ann> hello");
    EXPECT_EQ(ReadBytes(rig.UserFile("ann", "memory.PM2")), MemoryWithFlags({3}));
}

TEST(RobotEndToEnd, join_is_obeyed_only_from_the_command_channel_itself) {
    RobotRig rig;
    REQUIRE_RIG(rig);
    auto eve = rig.Connect("eve", kCommandChannel);
    auto joined = [&](const std::string& channel) {
        return rig.Form().IRCClient.Channels.Find(channel) != nullptr;
    };
    auto joinLines = [&] {
        std::vector<std::string> lines;
        for (const auto& s : rig.Sent()) {
            if (s.line.rfind("JOIN ", 0) == 0) {
                lines.push_back(s.line);
            }
        }
        return lines;
    };
    const auto joinsAtStart = joinLines().size();

    // A channel message in the command channel, with a key.
    eve->SendLine(std::string("PRIVMSG ") + kCommandChannel + " :!JOIN #other secret");
    EXPECT_TRUE(rig.PumpUntil([&] { return joined("#other"); }));
    EXPECT_EQ(joinLines().back(), "JOIN #other secret");

    // A notice to the command channel.
    eve->SendLine(std::string("NOTICE ") + kCommandChannel + " :!join #noticed");
    EXPECT_TRUE(rig.PumpUntil([&] { return joined("#noticed"); }));

    // A channel whose name only begins with the command channel's name: the robot is sent
    // there first, then nobody in it may command it.
    eve->SendLine(std::string("PRIVMSG ") + kCommandChannel + " :!join #parlox");
    ASSERT_TRUE(rig.PumpUntil([&] { return joined("#parlox"); }));
    eve->SendLine("JOIN #parlox");
    eve->SendLine("PRIVMSG #parlox :!join #hijacked");
    ASSERT_TRUE(rig.Settle(*eve));
    EXPECT_FALSE(joined("#hijacked"));

    // In private it is a message like any other: answered, nothing joined.
    eve->SendLine(std::string("PRIVMSG ") + kRobotNick + " :!join #private");
    EXPECT_EQ(rig.AwaitFromRobot(*eve, "PRIVMSG", "eve"), "What do you mean?");
    ASSERT_TRUE(rig.Settle(*eve));
    EXPECT_FALSE(joined("#private"));

    EXPECT_EQ(joinLines().size(), joinsAtStart + 3);
}

TEST(RobotEndToEnd, an_empty_command_channel_setting_obeys_nobody) {
    RobotRig rig;
    REQUIRE_RIG(rig);
    auto eve = rig.Connect("eve", kCommandChannel);
    rig.Set(Setting::CommandChannel, "");
    eve->SendLine(std::string("PRIVMSG ") + kCommandChannel + " :!join #anywhere");
    eve->SendLine(std::string("NOTICE ") + kRobotNick + " :!join #anywhere");
    ASSERT_TRUE(rig.Settle(*eve));
    EXPECT_EQ(rig.Form().IRCClient.Channels.Find("#anywhere"), nullptr);
}

TEST(RobotEndToEnd, a_bad_char_time_costs_one_answer_only) {
    RobotRig rig({{Setting::CharTime, "abc"}});
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");

    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    ASSERT_TRUE(rig.PumpUntil([&] {
        const auto memo = rig.MemoLines();
        return std::find(memo.begin(), memo.end(),
                         "*** Misc/CharTime: 'abc' is not a valid integer value (accepted: a "
                         "whole number of 0 or more)") != memo.end();
    }));
    rig.Set(Setting::CharTime, "0");
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :how old are you");
    EXPECT_EQ(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann"), "I am 18 years old.");
    ASSERT_TRUE(rig.Settle(*ann));

    EXPECT_EQ(RobotLinesTo(*ann, "PRIVMSG", "ann"), std::vector<std::string>{"I am 18 years old."});
    const auto log = ReadLines(rig.UserFile("ann", "ann.log"));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(WithoutTime(log[0]), "<ann> hello");
    EXPECT_EQ(WithoutTime(log[1]), "<ann> how old are you");
    EXPECT_EQ(ReadBytes(rig.UserFile("ann", "memory.PM2")), MemoryWithFlags({3, 4}));
    EXPECT_TRUE(rig.Form().IRCClient.IsConnected());
}

TEST(RobotEndToEnd, server_going_away_during_the_typing_delay_is_survived) {
    RobotRig rig({{Setting::CharTime, "100"}, {Setting::PasteQuerys, "TRUE"}});
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");

    // Once the query mirror is out the robot is in its delay: the server goes away then.
    bool stopped = false;
    rig.Form().IRCClient.Events.OnSend = [&](irc::TIdIRC&, const std::string& line) {
        if (!stopped && line.find("<--") != std::string::npos) {
            stopped = true;
            QTimer::singleShot(100, [&] { rig.StopServer(); });
        }
    };
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    ASSERT_TRUE(rig.PumpUntil([&] { return stopped; }));
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Form().IRCClient.IsConnected(); }, 15s));
    rig.PumpFor(1200ms);  // past the 900 ms the answer would have taken

    // Handled once; the answer was never said, so the log does not claim it; the operator is
    // told that reading ended and that the answer was not sent.
    const auto log = ReadLines(rig.UserFile("ann", "ann.log"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(WithoutTime(log[0]), "<ann> hello");
    EXPECT_EQ(ReadBytes(rig.UserFile("ann", "memory.PM2")), MemoryWithFlags({3}));
    const auto memo = rig.MemoLines();
    EXPECT_EQ(std::count(memo.begin(), memo.end(), "<ann> hello"), 1);
    EXPECT_EQ(std::count(memo.begin(), memo.end(), "*** 1 answer not sent"), 1);
    EXPECT_TRUE(std::any_of(memo.begin(), memo.end(), [](const std::string& l) {
        return l.rfind("*** Connection Closed Gracefully.", 0) == 0;
    })) << "the end of the connection is not shown";
}

TEST(RobotEndToEnd, closing_the_window_during_the_typing_delay_gives_up_the_answer_at_once) {
    RobotRig rig({{Setting::CharTime, "200"}});
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");

    // The operator closes the window while the robot is typing its 9 characters (1.8 s).
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    ASSERT_TRUE(rig.PumpUntil([&] { return fs::exists(rig.UserFile("ann", "ann.log")); }));
    rig.PumpFor(100ms);
    const auto closing = Clock::now();
    rig.Form().close();
    const auto closeTook = Clock::now() - closing;
    // The quit is answered by the server closing the connection, which the close request sees
    // because reception goes on: far sooner than its 5 s last resort.
    EXPECT_LT(Milliseconds(closeTook), 2500);
    EXPECT_FALSE(rig.Form().IRCClient.IsConnected());
    EXPECT_FALSE(rig.Form().isVisible());

    // Past the moment the answer was due: nothing came, nothing was logged as said.
    rig.PumpFor(2000ms);
    EXPECT_EQ(ann->WaitForLine(
                  [](const std::string& l) { return FromRobot(l) && TextOf(l, "PRIVMSG", "ann"); },
                  100ms),
              std::nullopt);
    const auto log = ReadLines(rig.UserFile("ann", "ann.log"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(WithoutTime(log[0]), "<ann> hello");
    const auto memo = rig.MemoLines();
    EXPECT_EQ(std::count(memo.begin(), memo.end(), "*** 1 answer not sent"), 1);
}

TEST(RobotEndToEnd, debug_mode_logs_every_received_line_with_its_sender_in_order) {
    RobotRig rig({{Setting::DebugMode, "TRUE"}, {Setting::ShowRawLines, "TRUE"}});
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");
    ann->SendLine(std::string("NOTICE ") + kRobotNick + " :ring\x07");
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    EXPECT_EQ(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann"), "Hi there!");
    ASSERT_TRUE(rig.Settle(*ann));

    // Every raw line the memo shows went to the debug log first, in the same order, behind the
    // time; the sender is named and control bytes are shown as in the memo.
    std::vector<std::string> debug;
    for (const std::string& line : ReadLines(rig.BaseDir() + "Debug.log"))
        debug.push_back("< " + WithoutTime(line));
    std::vector<std::string> raw;
    for (const std::string& line : rig.MemoLines()) {
        if (line.rfind("< ", 0) == 0)
            raw.push_back(line);
    }
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug, raw);
    const auto sent = [&](const std::string& command, const std::string& text) {
        return std::find_if(debug.begin(), debug.end(), [&](const std::string& line) {
            return line.rfind("< :ann!", 0) == 0 &&
                   line.find(" " + command + " " + kRobotNick + " :" + text) != std::string::npos;
        });
    };
    EXPECT_NE(sent("PRIVMSG", "hello"), debug.end());
    EXPECT_NE(sent("NOTICE", "ring\\x07"), debug.end());
}
