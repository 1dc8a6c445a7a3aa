// The robot on real servers with users whose clients speak UTF-8, as nearly all do, and with a
// user whose client still speaks Windows-1252: the German topic is recognised, the memo, the logs
// and the knowledge base stay Windows-1252, and what goes out is UTF-8 unless the profile asks
// for Windows-1252.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/conversationtext.h"
#include "tests/integration/robotrig.h"

using namespace robottest;
using profiles::Setting;

namespace {

#define REQUIRE_RIG(rig) ASSERT_TRUE((rig).Ready()) << (rig).Failure()

// "grüße dich" and the robot's answer "Grüß Gott aus Köln!", in both encodings.
const std::string kGreetingUtf8 =
    "gr\xC3\xBC\xC3\x9F"
    "e dich";
const std::string kGreeting1252 =
    "gr\xFC\xDF"
    "e dich";
const std::string kAnswerUtf8 = "Gr\xC3\xBC\xC3\x9F Gott aus K\xC3\xB6ln!";
const std::string kAnswer1252 = "Gr\xFC\xDF Gott aus K\xF6ln!";

std::map<Setting, std::string> InCologne(std::map<Setting, std::string> settings = {}) {
    settings[Setting::Location] = "K\xF6ln";  // the profile is Windows-1252 like every file
    return settings;
}

bool MemoHas(RobotRig& rig, const std::string& line) {
    const auto memo = rig.MemoLines();
    return std::find(memo.begin(), memo.end(), line) != memo.end();
}

std::vector<std::string> LogWithoutTimes(const std::string& path) {
    std::vector<std::string> lines;
    for (const auto& line : ReadLines(path))
        lines.push_back(WithoutTime(line));
    return lines;
}

TEST(WireEncodingEndToEnd,
     a_utf8_user_gets_the_german_topic_and_a_utf8_answer_with_windows_1252_files) {
    RobotRig rig(InCologne({{Setting::DebugMode, "TRUE"}}));
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");

    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :" + kGreetingUtf8);
    const auto answer = rig.AwaitFromRobot(*ann, "PRIVMSG", "ann");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, kAnswerUtf8);

    // Everything the robot keeps is Windows-1252: its conversation log, its debug log, the memo.
    EXPECT_EQ(LogWithoutTimes(rig.UserFile("ann", "ann.log")),
              (std::vector<std::string>{"<ann> " + kGreeting1252,
                                        std::string("<") + kRobotNick + "> " + kAnswer1252}));
    const auto debug = ReadLines(rig.BaseDir() + "Debug.log");
    const std::string received = std::string(" PRIVMSG ") + kRobotNick + " :" + kGreeting1252;
    EXPECT_TRUE(std::any_of(debug.begin(), debug.end(), [&](const std::string& line) {
        return line.size() > received.size() &&
               line.compare(line.size() - received.size(), received.size(), received) == 0;
    }));
    EXPECT_TRUE(MemoHas(rig, "<ann> " + kGreeting1252));
    // The owner's record of sent lines is Windows-1252 too; only the wire carries UTF-8.
    ASSERT_FALSE(rig.Sent().empty());
    EXPECT_EQ(rig.Sent().back().line, "PRIVMSG ann :" + kAnswer1252);
}

TEST(WireEncodingEndToEnd, a_user_whose_client_sends_windows_1252_is_still_understood) {
    RobotRig rig(InCologne());
    REQUIRE_RIG(rig);
    auto bert = rig.Connect("bert");

    bert->SendLine(std::string("PRIVMSG ") + kRobotNick + " :" + kGreeting1252);
    const auto answer = rig.AwaitFromRobot(*bert, "PRIVMSG", "bert");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, kAnswerUtf8);
    EXPECT_EQ(LogWithoutTimes(rig.UserFile("bert", "bert.log")).front(), "<bert> " + kGreeting1252);
}

TEST(WireEncodingEndToEnd, windows_1252_passes_every_byte_through_as_before) {
    RobotRig rig(InCologne({{Setting::Encoding, "Windows-1252"}}));
    REQUIRE_RIG(rig);
    auto bert = rig.Connect("bert");
    auto ann = rig.Connect("ann");

    // A Windows-1252 client gets its answer in Windows-1252.
    bert->SendLine(std::string("PRIVMSG ") + kRobotNick + " :" + kGreeting1252);
    const auto toBert = rig.AwaitFromRobot(*bert, "PRIVMSG", "bert");
    ASSERT_TRUE(toBert.has_value());
    EXPECT_EQ(*toBert, kAnswer1252);

    // UTF-8 is not read as such: its bytes reach the engine, the memo and the log unchanged.
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :" + kGreetingUtf8);
    const auto toAnn = rig.AwaitFromRobot(*ann, "PRIVMSG", "ann");
    ASSERT_TRUE(toAnn.has_value());
    EXPECT_EQ(*toAnn, "What do you mean?");
    EXPECT_EQ(LogWithoutTimes(rig.UserFile("ann", "ann.log")).front(), "<ann> " + kGreetingUtf8);
    EXPECT_TRUE(MemoHas(rig, "<ann> " + kGreetingUtf8));
}

// ---- ergo: a server that takes UTF-8 only

#define REQUIRE_ERGO()                               \
    if (!testsupport::ErgoServer::Missing().empty()) \
    GTEST_SKIP() << testsupport::ErgoServer::Missing()

TEST(WireEncodingOnErgo, the_robot_registers_converses_in_utf8_and_mirrors_into_its_channel) {
    REQUIRE_ERGO();
    RobotRig rig(InCologne({{Setting::PasteQuerys, "TRUE"}}), {}, RigServer::ergo);
    REQUIRE_RIG(rig);  // registered and in its command channel
    auto watcher = rig.Connect("watcher", kCommandChannel);
    auto ann = rig.Connect("ann");

    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :" + kGreetingUtf8);
    const auto answer = rig.AwaitFromRobot(*ann, "PRIVMSG", "ann");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, kAnswerUtf8);

    // Both mirrors reach the channel in UTF-8; their colour codes are ASCII.
    ASSERT_TRUE(rig.Await(*watcher, [](const std::string& l) {
        return FromRobot(l) && TextOf(l, "PRIVMSG", kCommandChannel) &&
               l.find("-->") != std::string::npos;
    }));
    std::vector<std::string> mirrors;
    for (const auto& line : watcher->Received()) {
        if (FromRobot(line)) {
            if (auto text = TextOf(line, "PRIVMSG", kCommandChannel))
                mirrors.push_back(*text);
        }
    }
    EXPECT_EQ(mirrors, (std::vector<std::string>{app::QueryMirror("ann", kGreetingUtf8),
                                                 app::AnswerMirror("ann", kAnswerUtf8)}));
    EXPECT_EQ(LogWithoutTimes(rig.UserFile("ann", "ann.log")),
              (std::vector<std::string>{"<ann> " + kGreeting1252,
                                        std::string("<") + kRobotNick + "> " + kAnswer1252}));
    // Nothing the robot sent was refused.
    const auto memo = rig.MemoLines();
    EXPECT_EQ(std::count_if(
                  memo.begin(), memo.end(),
                  [](const std::string& l) { return l.find("INVALID_UTF8") != std::string::npos; }),
              0);
}

TEST(WireEncodingOnErgo, with_windows_1252_the_memo_shows_the_servers_refusal) {
    REQUIRE_ERGO();
    RobotRig rig(InCologne({{Setting::Encoding, "Windows-1252"}}), {}, RigServer::ergo);
    REQUIRE_RIG(rig);
    auto ann = rig.Connect("ann");

    // An ASCII question whose answer holds an umlaut: the server refuses that answer, and the
    // operator sees why the user got none.
    rig.Set(Setting::Age, "f\xFCnfzig");
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :how old are you");
    EXPECT_TRUE(rig.PumpUntil([&] {
        const auto memo = rig.MemoLines();
        return std::any_of(memo.begin(), memo.end(), [](const std::string& l) {
            return l.find("PRIVMSG INVALID_UTF8") != std::string::npos;
        });
    })) << "the memo shows no refusal";
    ASSERT_FALSE(rig.Sent().empty());
    EXPECT_EQ(rig.Sent().back().line, "PRIVMSG ann :I am f\xFCnfzig years old.");
    EXPECT_FALSE(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann", std::chrono::milliseconds(500)));
}

}  // namespace
