// The program itself run as an operator or a service manager runs it: the command line without a
// display, and the robot without a window on a real ngircd, ended by a termination signal.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <regex>
#include <thread>

#include "app/userfiles.h"
#include "profiles/profilefile.h"
#include "tests/integration/robotrig.h"
#include "tests/support/childprocess.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/tempfolder.h"

namespace {

using namespace robottest;
using profiles::Setting;
using testsupport::EnvironmentVariable;

// No display of any kind: a program that created a window system connection would abort.
const std::vector<EnvironmentVariable> kNoDisplay = {
    {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

// A working folder with the test robot's knowledge base and a profile "bot" for the server.
class RobotFolder : public testsupport::TempFolder {
  public:
    // Passing false leaves out the three knowledge files but still writes the profile, so the
    // program gets past loading the profile and fails at the knowledge base.
    explicit RobotFolder(int port, bool knowledge = true) {
        if (knowledge) {
            testsupport::WriteBytes(*this / "KeyWords.PM2", kKeyWords);
            testsupport::WriteBytes(*this / "Answers.PM2", kAnswers);
            testsupport::WriteBytes(*this / "Reactions.PM2", kReactions);
        }
        // The folder has to exist before the profile in it is written.
        std::filesystem::create_directory(*this / "PROFILES");
        profiles::Profile profile(Path(), "bot");
        profile.Write(Setting::Server, "127.0.0.1");
        profile.Write(Setting::Port, std::to_string(port));
        profile.Write(Setting::NickName, kRobotNick);
        profile.Write(Setting::CommandChannel, kCommandChannel);
        profile.Write(Setting::CharTime, "0");
    }
};

// Tells whether some whole line of the text matches the pattern. An empty text has no lines and
// gives false, even for a pattern that would match an empty line.
bool HasLineMatching(const std::string& text, const std::string& pattern) {
    const std::regex line(pattern);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // For the last line without a line break, end is npos, and as a count that means
        // everything up to the end. "a\nb" gives "a" from 0 and then "b" from 2.
        const std::string one = text.substr(start, end == std::string::npos ? end : end - start);
        // regex_match has to cover the entire line, so a pattern that fits only a part of it does
        // not count.
        if (std::regex_match(one, line)) {
            return true;
        }
        // Needed before the step below: npos + 1 wraps round to 0, and the search would start over
        // without end.
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

TEST(CommandLine, help_and_version_print_and_exit_without_a_display) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* outStart;
    };
    // The last case shows that help wins over a command line that is refused without it, since
    // --headless alone lacks its profile.
    const Case cases[] = {
        {"version", {"--version"}, "Parlo-M4T II 0."},
        {"help", {"--help"}, "Usage: parlom4t [--profile NAME] [--online] [--headless]"},
        {"help beside other options", {"--headless", "--help"}, "Usage: parlom4t"},
    };
    testsupport::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result =
            testsupport::RunProgram(PARLO_PROGRAM, c.args, folder.Path(), "", kNoDisplay);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // beginning and leaves the rest of the output free.
        EXPECT_EQ(result.out.rfind(c.outStart, 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
    }
}

TEST(CommandLine, refused_lines_and_missing_profiles_exit_with_status_2_and_say_why) {
    testsupport::TempFolder folder;
    // With the folder in place, the thing missing in the "ghost" case is the profile's file
    // itself.
    std::filesystem::create_directory(folder / "PROFILES");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
        // A mistake in the command line is followed by the usage text. A profile that cannot be
        // loaded is not, because the line itself was well formed.
        bool usage;
    };
    const Case cases[] = {
        {"unknown option", {"--bogus"}, "parlom4t: Unknown option 'bogus'.\n", true},
        {"headless without profile",
         {"--headless"},
         "parlom4t: --headless needs --profile.\n",
         true},
        {"online without profile", {"--online"}, "parlom4t: --online needs --profile.\n", true},
        {"stray argument", {"bot"}, "parlom4t: Unexpected argument 'bot'.\n", true},
        {"profile without file",
         {"--headless", "--profile", "ghost"},
         "parlom4t: Cannot load the profile 'ghost': there is no file " + folder.Path() +
             "PROFILES/ghost.ini.\n",
         false},
        {"profile the dialog refuses",
         {"--profile", "../ghost"},
         "parlom4t: Cannot load the profile '../ghost': Invalid filename.\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result =
            testsupport::RunProgram(PARLO_PROGRAM, c.args, folder.Path(), "", kNoDisplay);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.out, "");
        // Compares the beginning only, as the usage text may follow the message.
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
        EXPECT_EQ(result.err.find("Usage: parlom4t") != std::string::npos, c.usage) << result.err;
    }
}

TEST(Headless, a_start_up_error_is_written_to_the_error_stream_and_ends_with_status_1) {
    int freePort = 0;
    {
        // The server takes a free port and gives it up at the end of this block. Connecting to
        // that port afterwards is refused, as nothing listens there any more.
        testsupport::LoopbackServer closed;
        freePort = closed.Port();
    }
    struct Case {
        const char* name;
        bool knowledge;
        std::string err;
    };
    // Both folders are made before the cases, because the expected messages contain their paths.
    RobotFolder withKnowledge(freePort);
    RobotFolder withoutKnowledge(freePort, /*knowledge=*/false);
    const Case cases[] = {
        {"missing knowledge base", false,
         "*** Reading the knowledge file " + withoutKnowledge.Path() +
             "KeyWords.PM2 failed: File not found\nFile not found: " + withoutKnowledge.Path() +
             "KeyWords.PM2.\n"},
        {"nobody listening", true,
         "*** Connecting to 127.0.0.1 port " + std::to_string(freePort) +
             " failed: Connection refused\nConnection refused.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = testsupport::RunProgram(
            PARLO_PROGRAM, {"--headless", "--profile", "bot"},
            c.knowledge ? withKnowledge.Path() : withoutKnowledge.Path(), "", kNoDisplay);
        EXPECT_EQ(result.exitStatus, 1);
        // The whole error stream is compared, so a further line or a message written twice fails
        // too.
        EXPECT_EQ(result.err, c.err);
    }
}

TEST(Headless, goes_online_joins_answers_logs_and_a_termination_signal_quits_with_status_0) {
    struct Case {
        const char* name;
        // Both signals must end the program in the same way: SIGTERM is what a service manager
        // sends, SIGINT what Ctrl+C in a terminal sends.
        int signalNumber;
    };
    const Case cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::NgircdOptions options;
        options.motd = true;
        // Each signal gets its own server, working folder and watcher, so the log of the first
        // round cannot add lines to the second.
        testsupport::NgircdServer server(options);
        ASSERT_TRUE(server.Started()) << server.Error();
        RobotFolder folder(server.Port());
        testsupport::IrcPeer watcher(server.Port());
        ASSERT_TRUE(watcher.Register("watcher"));
        watcher.SendLine(std::string("JOIN ") + kCommandChannel);
        // Numeric 366 ends the list of names sent after a join. From here on the watcher is in the
        // channel and will see the robot arrive, which is why the robot is started only
        // afterwards.
        ASSERT_TRUE(watcher.WaitForCommand("366"));

        testsupport::BackgroundProgram robot(PARLO_PROGRAM, {"--headless", "--profile", "bot"},
                                             folder.Path(), kNoDisplay);
        ASSERT_TRUE(robot.Started());
        // Seeing the robot's JOIN proves that it has loaded its files, connected and registered. A
        // message sent to its nick before that could get lost. On failure the robot's errors and
        // the server's log are shown together.
        const auto joined = watcher.WaitForLine(
            [](const std::string& l) {
                return FromRobot(l) && testsupport::IrcPeer::CommandOf(l) == "JOIN";
            },
            15s);
        ASSERT_TRUE(joined.has_value()) << robot.Err() << server.Log();

        watcher.SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
        const auto answer = watcher.WaitForLine(
            [](const std::string& l) { return FromRobot(l) && TextOf(l, "PRIVMSG", "watcher"); });
        // Has to stop the test here, since the next line dereferences the answer.
        ASSERT_TRUE(answer.has_value()) << robot.Err();
        EXPECT_EQ(*TextOf(*answer, "PRIVMSG", "watcher"), "Hi there!");

        const auto log = ReadLines(app::UserLogPath(folder.Path(), "watcher"));
        // One line for the message and one for the answer. ASSERT, because both entries are read
        // by index below.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(WithoutTime(log[0]), "<watcher> hello");
        EXPECT_EQ(WithoutTime(log[1]), std::string("<") + kRobotNick + "> Hi there!");

        robot.Signal(c.signalNumber);
        // A server passes a QUIT on to those who share a channel with the one leaving, so the
        // watcher sees it only because both are in the command channel.
        const auto quit = watcher.WaitForLine([](const std::string& l) {
            return FromRobot(l) && testsupport::IrcPeer::CommandOf(l) == "QUIT";
        });
        EXPECT_TRUE(quit.has_value());
        // An exit status of its own, 0, shows that the program handled the signal: a process
        // killed by the signal itself has no exit status.
        EXPECT_EQ(robot.WaitForExit(10s), std::optional<int>(0)) << robot.Err();
        EXPECT_EQ(robot.Err(), "");
        // Once it ended, every memo line is out: in words, each behind the local time: the message,
        // the answer waiting and the answer sent, the robot's join, the server's welcome as its
        // text.
        for (const char* line :
             {R"(\[[^\]]+\] <watcher> hello)",
              R"(\[[^\]]+\] watcher: answer waiting \([0-9]+\.[0-9] s\))",
              R"(\[[^\]]+\] -> watcher: Hi there!)", R"(\[[^\]]+\] Parlomat joined #.*)",
              R"(\[[^\]]+\] Welcome to the Internet Relay Network Parlomat.*)"}) {
            // The patterns accept any text between the brackets in front, so they hold whatever
            // the local time is, but the rest of the line has to match to its end.
            EXPECT_TRUE(HasLineMatching(robot.Out(), line)) << line << "\n" << robot.Out();
        }
    }
}

// A server that accepts and never answers the TLS greeting: the robot waits in the handshake, and a
// termination signal still ends it at once, with nothing failed.
TEST(Headless, a_termination_signal_ends_a_tls_try_that_gets_no_answer_within_a_second) {
    using Clock = std::chrono::steady_clock;
    testsupport::LoopbackServer server;
    RobotFolder folder(server.Port());
    // Opens the profile that RobotFolder has just written and adds to it. This has to happen
    // before the program starts and reads the file.
    profiles::Profile profile(folder.Path(), "bot");
    profile.Write(Setting::TLS, "TRUE");
    profile.Write(Setting::TLSVerify, "FALSE");

    testsupport::BackgroundProgram robot(PARLO_PROGRAM, {"--headless", "--profile", "bot"},
                                         folder.Path(), kNoDisplay);
    ASSERT_TRUE(robot.Started());
    // The server has accepted the connection, so the signal below cannot fall into the time before
    // the program has connected.
    ASSERT_TRUE(server.WaitForClient(1, 15s)) << robot.Err();
    std::this_thread::sleep_for(300ms);  // well inside the handshake's wait
    // If the program had already given up by itself, its end would say nothing about the signal.
    ASSERT_TRUE(robot.Running()) << robot.Err();
    // Taken directly before the signal, so that the start-up and the pause above are not counted.
    // The steady clock is not moved by changes to the system time.
    const Clock::time_point asked = Clock::now();
    robot.Signal(SIGTERM);
    // Waits far longer than the one second allowed, so a slow end is measured and reported with
    // its time and not just cut off.
    const std::optional<int> status = robot.WaitForExit(10s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    std::cout << "[ measured ] SIGTERM during the TLS try ended the program in " << took.count()
              << " ms\n";
    EXPECT_EQ(status, std::optional<int>(0)) << robot.Err();
    EXPECT_LT(took, 1s);
    // An interrupted try must not be reported as a failed connection.
    EXPECT_EQ(robot.Err(), "");
}

// The window program stopped by a service manager: the same quit and short wait as closing the
// window, then the end, even with a server that never closes the connection.
TEST(Windows, a_termination_signal_quits_the_server_and_ends_the_program) {
    using Clock = std::chrono::steady_clock;
    testsupport::LoopbackServer server;
    RobotFolder folder(server.Port());
    // The offscreen platform lets the window program run without a display. With --online it
    // connects by itself, so no click is needed.
    testsupport::BackgroundProgram robot(PARLO_PROGRAM, {"--profile", "bot", "--online"},
                                         folder.Path(), {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(robot.Started());
    ASSERT_TRUE(server.WaitForClient(1, 15s)) << robot.Err();
    // With both lines received, the program is past connecting and has begun to register, so there
    // is a session for it to quit.
    ASSERT_TRUE(server.WaitForLines(2, 15s)) << robot.Err();  // NICK and USER
    const Clock::time_point asked = Clock::now();
    robot.Signal(SIGTERM);
    // The exact line is awaited before the exit is checked: a program that merely dropped the
    // connection would fail here even if it ended with status 0.
    EXPECT_TRUE(server.WaitForLine([](const std::string& l) { return l == "QUIT :Client Quit"; }));
    // The ten seconds exceed the limit of five checked at the end, so an end that comes too late
    // still yields a measured time.
    const std::optional<int> status = robot.WaitForExit(10s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    std::cout << "[ measured ] SIGTERM to the window program ended it in " << took.count()
              << " ms\n";
    EXPECT_EQ(status, std::optional<int>(0)) << robot.Err();
    // The server never closed the connection: the close request's patience ran out.
    EXPECT_LT(took, 5s);
}

}  // namespace
