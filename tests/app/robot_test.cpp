// The robot's core without any window: what it reports to its front end when the operator goes
// online and offline, raw lines, the join at the end of the greeting and the close request, all
// against a loopback server.
#include "app/robot.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/userfiles.h"
#include "platform/textfile.h"
#include "profiles/profilefile.h"
#include "tests/app/windowtesting.h"
#include "tests/support/faketransport.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/manualclock.h"
#include "tests/support/processevents.h"
#include "tests/support/settingsmap.h"

namespace {

using profiles::Setting;
using testsupport::ProcessEventsUntil;
using namespace std::chrono_literals;

// Everything the core tells its front end, in order, as readable entries.
class RecordingFrontEnd : public app::RobotFrontEnd {
  public:
    void AppendMemoLine(const std::string& line) override { reports.push_back("memo " + line); }
    void ClearMemo() override { reports.push_back("clear"); }
    void EnableConnectionButtons(bool online, bool offline) override {
        reports.push_back(std::string("buttons online=") + (online ? "on" : "off") +
                          " offline=" + (offline ? "on" : "off"));
    }
    void ShowErrorNote(const std::string& note) override { reports.push_back("note " + note); }
    void ShowReconnectStatus(const std::string& text) override {
        reports.push_back("status " + text);
    }
    bool HasMemoStartingWith(const std::string& start) const {
        return std::any_of(reports.begin(), reports.end(),
                           [&](const std::string& r) { return r.rfind("memo " + start, 0) == 0; });
    }

    std::vector<std::string> reports;
};

class RobotTest : public testing::Test {
  protected:
    void SetUp() override {
        folder.WriteKnowledgeFiles();
        robot.StartUp();
        state.CurrentProfile = "bot";
        std::filesystem::create_directories(folder / "PROFILES");
        Write(Setting::NickName, "bot7");
        Write(Setting::Server, "127.0.0.1");
        Write(Setting::Port, std::to_string(server.Port()));
        Write(Setting::CommandChannel, "#robots");
    }
    void Write(Setting setting, const std::string& value) {
        profiles::Profile(state.BaseDir, state.CurrentProfile).Write(setting, value);
    }
    int ServerLinesEqualTo(const std::string& text) {
        const auto lines = server.Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }

    windowtesting::WorkFolder folder;
    testsupport::LoopbackServer server;
    app::AppState state;
    RecordingFrontEnd frontEnd;
    app::Robot robot{state, frontEnd};
};

TEST(RobotStartUp, takes_the_working_folder_as_base_forgets_the_profile_and_reads_the_knowledge) {
    windowtesting::WorkFolder folder;
    folder.WriteKnowledgeFiles();
    app::AppState state;
    state.CurrentProfile = "left over";
    RecordingFrontEnd frontEnd;
    app::Robot robot(state, frontEnd);
    robot.StartUp();
    EXPECT_EQ(state.BaseDir, folder.Path());
    EXPECT_EQ(state.CurrentProfile, "");
    EXPECT_EQ(state.Knowledge.Keywords(3), engine::TextList{"hello"});
    EXPECT_TRUE(frontEnd.reports.empty());
}

TEST(RobotStartUp, raises_the_error_of_a_knowledge_file_after_a_note_naming_the_file) {
    struct Case {
        const char* name;
        const char* missing;
        const char* note;
        std::vector<std::string> notLoaded;
    };
    const Case cases[] = {
        {"keywords missing",
         "KeyWords.PM2",
         "KeyWords.PM2 failed: File not found",
         {"KeyWords.PM2", "Answers.PM2", "Reactions.PM2", "Substitutions.PM2"}},
        {"reactions missing",
         "Reactions.PM2",
         "Reactions.PM2 failed: File not found",
         {"Reactions.PM2", "Substitutions.PM2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windowtesting::WorkFolder folder;
        folder.WriteKnowledgeFiles();
        std::filesystem::remove(folder / c.missing);
        app::AppState state;
        RecordingFrontEnd frontEnd;
        app::Robot robot(state, frontEnd);
        try {
            robot.StartUp();
            ADD_FAILURE() << "no error raised";
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), "File not found: " + folder.Path() + c.missing);
        }
        EXPECT_EQ(state.KnowledgeNotLoaded, c.notLoaded);
        EXPECT_EQ(state.BaseDir, folder.Path());
        EXPECT_EQ(frontEnd.reports,
                  std::vector<std::string>{"note *** Reading the knowledge file " + folder.Path() +
                                           c.note});
    }
}

// No profile file at all: whatever the robot connects with, joins and mirrors can only have come
// through the settings reader it was given.
TEST(RobotSettings, every_setting_comes_through_the_reader_the_robot_was_given) {
    windowtesting::WorkFolder folder;
    folder.WriteKnowledgeFiles();
    testsupport::LoopbackServer server;
    testsupport::SettingsMap settings{
        {Setting::NickName, "mapbot"},
        {Setting::Server, "127.0.0.1"},
        {Setting::Port, std::to_string(server.Port())},
        {Setting::Ident, "mapident"},
        {Setting::RealName, "Map Robot"},
        {Setting::CommandChannel, "#mapped"},
        {Setting::PasteQuerys, "TRUE"},
    };
    app::AppState state;
    RecordingFrontEnd frontEnd;
    app::Robot robot(state, frontEnd, settings);
    robot.StartUp();
    state.CurrentProfile = "bot";
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(3));
    EXPECT_EQ(server.Lines()[0], "CAP LS 302");
    EXPECT_EQ(server.Lines()[1], "NICK mapbot");
    EXPECT_EQ(server.Lines()[2].rfind("USER mapident ", 0), 0u) << server.Lines()[2];
    EXPECT_NE(server.Lines()[2].find(" :Map Robot"), std::string::npos) << server.Lines()[2];

    server.SendLine(":irc.test 001 mapbot :Welcome");
    server.SendLine(":irc.test 376 mapbot :End of MOTD");
    EXPECT_TRUE(ProcessEventsUntil([&] {
        const auto lines = server.Lines();
        return std::count(lines.begin(), lines.end(), "JOIN #mapped") == 1;
    }));
    server.SendLine(":ann!a@h PRIVMSG mapbot :hello");
    EXPECT_TRUE(ProcessEventsUntil([&] {
        const auto lines = server.Lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("PRIVMSG #mapped :", 0) == 0;  // the query mirror
        });
    }));
}

TEST_F(RobotTest, going_online_clears_the_memo_and_swaps_the_buttons_before_connecting) {
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(2));
    EXPECT_EQ(frontEnd.reports,
              (std::vector<std::string>{"clear", "buttons online=off offline=on"}));
    EXPECT_TRUE(robot.IRCClient.IsConnected());
    EXPECT_EQ(server.Lines()[1], "NICK bot7");
}

TEST_F(RobotTest, going_online_with_an_invalid_port_raises_and_leaves_the_robot_offline) {
    Write(Setting::Port, "66x7");
    EXPECT_THROW(robot.GoOnline(), std::exception);
    EXPECT_EQ(frontEnd.reports, (std::vector<std::string>{"clear", "buttons online=off offline=on",
                                                          "buttons online=on offline=off"}));
    EXPECT_FALSE(robot.IRCClient.IsConnected());
}

TEST_F(RobotTest, a_refused_connection_is_raised_after_a_note_naming_host_and_port) {
    int freePort = 0;
    {
        testsupport::LoopbackServer closed;
        freePort = closed.Port();
    }
    Write(Setting::Port, std::to_string(freePort));
    try {
        robot.GoOnline();
        ADD_FAILURE() << "no error raised";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Connection refused");
    }
    EXPECT_EQ(frontEnd.reports, (std::vector<std::string>{"clear", "buttons online=off offline=on",
                                                          "note *** Connecting to 127.0.0.1 port " +
                                                              std::to_string(freePort) +
                                                              " failed: Connection refused",
                                                          "buttons online=on offline=off"}));
}

TEST_F(RobotTest, going_offline_quits_and_gives_the_online_button_back) {
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(2));
    frontEnd.reports.clear();
    robot.GoOffline();
    EXPECT_TRUE(server.WaitForLine([](auto& l) { return l == "QUIT :Client Quit"; }));
    EXPECT_EQ(frontEnd.reports, std::vector<std::string>{"buttons online=on offline=off"});
}

TEST_F(RobotTest, raw_lines_go_out_only_when_connected_and_not_empty) {
    robot.SendRawLine("PRIVMSG #c :while offline");
    EXPECT_EQ(frontEnd.reports, std::vector<std::string>{"memo *** Not connected: not sent"});
    robot.SendRawLine("");
    EXPECT_EQ(frontEnd.reports.size(), 1u);  // nothing typed: nothing to tell
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(2));
    frontEnd.reports.clear();
    robot.SendRawLine("");
    robot.SendRawLine("PRIVMSG #c :hi  there ");
    ASSERT_TRUE(server.WaitForLines(4));
    EXPECT_EQ(ServerLinesEqualTo("PRIVMSG #c :while offline"), 0);
    EXPECT_EQ(server.Lines().size(), 4u);  // CAP LS, NICK, USER and the line
    EXPECT_EQ(server.Lines()[3], "PRIVMSG #c :hi  there ");
    // The operator sees what went out.
    EXPECT_EQ(frontEnd.reports, std::vector<std::string>{"memo > PRIVMSG #c :hi  there "});
}

TEST_F(RobotTest, received_lines_reach_the_memo_and_the_greetings_end_joins_the_command_channel) {
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(2));
    server.SendLine(":irc.test 001 bot7 :Welcome");
    server.SendLine(":irc.test 376 bot7 :End of MOTD");
    // The client hands received lines to this thread, so the loop is serviced while waiting.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ServerLinesEqualTo("JOIN #robots") == 1; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return frontEnd.HasMemoStartingWith("Welcome"); }));
    server.CloseClient();
    EXPECT_TRUE(ProcessEventsUntil([&] { return frontEnd.HasMemoStartingWith("*** "); }));
}

// A server without a message of the day ends its greeting with 422; a MOTD asked for later ends
// with 376 or 422 again, and none of these may join a second time on the same connection. Each
// row is a new connection of the same robot, which joins again at the end of its own greeting.
TEST_F(RobotTest, the_greeting_ends_at_376_or_422_and_joins_once_per_connection) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int joins;
    } cases[] = {
        {"message of the day",
         {":irc.test 375 bot7 :- MOTD", ":irc.test 376 bot7 :End of MOTD"},
         1},
        {"no message of the day", {":irc.test 422 bot7 :MOTD File is missing"}, 1},
        {"422, then 376 for a MOTD asked later",
         {":irc.test 422 bot7 :MOTD File is missing", ":irc.test 376 bot7 :End of MOTD"},
         1},
        {"376 twice, then 422",
         {":irc.test 376 bot7 :End of MOTD", ":irc.test 376 bot7 :End of MOTD",
          ":irc.test 422 bot7 :MOTD File is missing"},
         1},
        {"an error that is not 422", {":irc.test 421 bot7 FOO :Unknown command"}, 0},
    };
    int connection = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        robot.GoOnline();
        ASSERT_TRUE(server.WaitForClient(++connection));
        ASSERT_TRUE(server.WaitForLines(2));
        server.SendLine(":irc.test 001 bot7 :Welcome");
        for (const std::string& line : c.lines)
            server.SendLine(line);
        server.SendLine("PING :handled");  // answered after every line before it
        ASSERT_TRUE(ProcessEventsUntil([&] { return ServerLinesEqualTo("PONG :handled") == 1; }));
        // The PONG goes ahead of the send queue and the JOIN waits in it while the pace holds
        // it: the PONG's arrival proves the JOIN's only for a join that went out at once.
        ProcessEventsUntil([&] { return ServerLinesEqualTo("JOIN #robots") >= c.joins; });
        EXPECT_EQ(ServerLinesEqualTo("JOIN #robots"), c.joins);
    }
}

// The user's files cannot be written (a file stands where the user's folder should be, which
// stops root as well): the robot answers all the same and tells the operator once per file.
TEST_F(RobotTest, a_user_folder_that_cannot_be_written_still_gets_the_answer_out) {
    Write(Setting::CharTime, "0");
    folder.WriteFile("ann", "not a folder");
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(2));
    server.SendLine(":irc.test 001 bot7 :Welcome");
    for (int message = 0; message < 2; ++message)
        server.SendLine(":ann!a@h PRIVMSG bot7 :hello");
    // Without a memory that can be kept, the robot greets ann as new both times.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return ServerLinesEqualTo("PRIVMSG ann :hi there") == 2; }));
    const std::string userFolder = state.BaseDir + "ann/";
    const std::vector<std::string> expected = {
        "memo *** Cannot write " + userFolder + "memory.PM2: Not a directory (answers go on)",
        "memo *** Cannot write " + userFolder + "ann.log: Not a directory (answers go on)"};
    std::vector<std::string> told;
    std::copy_if(frontEnd.reports.begin(), frontEnd.reports.end(), std::back_inserter(told),
                 [](const std::string& r) { return r.rfind("memo *** Cannot write", 0) == 0; });
    EXPECT_EQ(told, expected);
}

TEST_F(RobotTest, close_request_quits_and_waits_until_the_server_closes_without_a_window) {
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(2));
    std::thread answering([this] {
        if (server.WaitForLine([](auto& l) { return l == "QUIT :Client Quit"; })) {
            // Reception goes on during the wait: a line sent before the close is still handled.
            server.SendLine(":irc.test NOTICE bot7 :going");
            server.CloseClient();
        }
    });
    robot.CloseRequest();
    answering.join();
    EXPECT_FALSE(robot.IRCClient.IsConnected());
    EXPECT_TRUE(frontEnd.HasMemoStartingWith("-irc.test- going"));
}

TEST_F(RobotTest, close_request_gives_up_on_a_silent_server_after_its_patience) {
    std::uint32_t now = 0;
    robot.SetTickSource([&now] { return now += 250; });
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(2));
    robot.CloseRequest();
    EXPECT_FALSE(robot.IRCClient.IsConnected());
    EXPECT_GE(now, app::Robot::kQuitPatienceMs);
    EXPECT_TRUE(server.WaitForClientClosed());
    EXPECT_GE(ServerLinesEqualTo("QUIT :Client Quit"), 2);
}

// The server accepts and never answers the TLS greeting: the try waits in the handshake while the
// event loop runs, and the operator's Offline or close comes through it and ends the try at once.
TEST_F(RobotTest, offline_and_the_close_request_call_off_a_tls_try_that_gets_no_answer) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        void (*stop)(app::Robot&);
    };
    const Case cases[] = {
        {"Offline", [](app::Robot& r) { r.GoOffline(); }},
        {"the close request", [](app::Robot& r) { r.CloseRequest(); }},
    };
    Write(Setting::TLS, "TRUE");
    Write(Setting::TLSVerify, "FALSE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frontEnd.reports.clear();
        const int accepted = server.ClientCount();
        std::optional<Clock::time_point> seen;
        std::optional<Clock::time_point> asked;
        QTimer operatorAct;
        operatorAct.setInterval(10);
        QObject::connect(&operatorAct, &QTimer::timeout, [&] {
            if (asked || server.ClientCount() == accepted)
                return;
            if (!seen)
                seen = Clock::now();
            if (Clock::now() - *seen < 200ms)
                return;  // well inside the handshake's wait by now
            asked = Clock::now();
            c.stop(robot);
        });
        operatorAct.start();
        robot.GoOnline();  // returns when the try has been called off; nothing is raised
        const Clock::time_point ended = Clock::now();
        operatorAct.stop();
        ASSERT_TRUE(asked.has_value()) << "the event loop did not run during the try";
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - *asked);
        std::cout << "[ measured ] " << c.name << " ended the TLS try in " << took.count()
                  << " ms\n";
        EXPECT_LT(took, 1s);
        EXPECT_FALSE(robot.IRCClient.IsConnected());
        EXPECT_EQ(robot.IRCClient.State(), irc::stDisconnected);
        EXPECT_FALSE(robot.Reconnecting());
        EXPECT_TRUE(server.WaitForClientClosed());
        // A try the operator called off failed nothing: no error note for the error box.
        EXPECT_TRUE(std::none_of(frontEnd.reports.begin(), frontEnd.reports.end(),
                                 [](const std::string& r) { return r.rfind("note ", 0) == 0; }));
    }
}

TEST_F(RobotTest, answers_still_typing_are_given_up_once_when_the_connection_ends_or_is_ended) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"going offline", [this] { robot.GoOffline(); }},
        {"the close request",
         [this] {
             std::thread answering([this] {
                 if (server.WaitForLine([](auto& l) { return l == "QUIT :Client Quit"; })) {
                     server.CloseClient();
                 }
             });
             robot.CloseRequest();
             answering.join();
         }},
        {"the server closing the connection",
         [this] {
             server.CloseClient();
             EXPECT_TRUE(ProcessEventsUntil(
                 [this] { return frontEnd.HasMemoStartingWith("*** Connection Closed"); }));
         }},
    };
    int clients = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(app::UserDir(state.BaseDir, "ann"));
        Write(Setting::CharTime, "100000");  // far longer than the test
        robot.GoOnline();
        ASSERT_TRUE(server.WaitForClient(++clients));
        ASSERT_TRUE(server.WaitForLines(2));
        server.SendLine(":ann!a@h PRIVMSG bot7 :hello");
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return frontEnd.HasMemoStartingWith("<ann> hello"); }));
        frontEnd.reports.clear();

        c.end();
        ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(std::count(frontEnd.reports.begin(), frontEnd.reports.end(),
                             "memo *** 1 answer not sent"),
                  1);
        const auto log = testsupport::ReadBytes(app::UserLogPath(state.BaseDir, "ann"));
        EXPECT_EQ(platform::SplitTextLines(log).size(), 1u) << "the answer was logged as said";
        const auto lines = server.Lines();
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("PRIVMSG ann ", 0) == 0;
        }));
    }
}

// Draws the middle of every range, so every reconnect wait is its nominal length.
class MiddleDraw : public platform::RandomSource {
  public:
    void Seed() override {}
    int DrawIndex(int n) override { return n / 2; }
};

// The client's keep-alive and the reconnect waits on a clock the test runs by hand.
class RobotOnManualTime : public RobotTest {
  protected:
    void SetUp() override {
        RobotTest::SetUp();
        robot.IRCClient.SetClock(clock.Timers(), clock.Ticks());
        robot.SetReconnectClock({clock.Timers(), clock.Ticks(), std::make_shared<MiddleDraw>()});
    }
    std::vector<std::string> ReportsFrom(std::size_t from) const {
        return {frontEnd.reports.begin() + static_cast<long>(from), frontEnd.reports.end()};
    }

    testsupport::ManualClock clock;
};

TEST_F(RobotOnManualTime, a_server_that_never_says_a_word_is_given_up_and_reconnected) {
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(2));  // NICK and USER, then silence
    const std::size_t before = frontEnd.reports.size();
    clock.Advance(90'000);
    EXPECT_TRUE(server.WaitForLine([](const std::string& l) { return l == "PING :127.0.0.1"; }));
    clock.Advance(60'000);
    EXPECT_EQ(ReportsFrom(before),
              (std::vector<std::string>{
                  "memo *** No reply from the server for 150 s", "buttons online=off offline=on",
                  "memo *** Reconnecting in 2 s (try 1)", "status Reconnecting in 2 s (try 1)"}));
    EXPECT_TRUE(server.WaitForClientClosed());
    clock.Advance(2'000);
    ASSERT_TRUE(server.WaitForClient(2));
    EXPECT_TRUE(server.WaitForLines(3));
    EXPECT_EQ(server.Lines()[1], "NICK bot7");
    const std::string port = std::to_string(server.Port());
    EXPECT_EQ(frontEnd.reports.back(), "status ");
    EXPECT_TRUE(
        frontEnd.HasMemoStartingWith("*** Reconnected to 127.0.0.1 port " + port + " (try 1)"));
    EXPECT_FALSE(robot.Reconnecting());
}

// Every nick refused while registering is a failed try like a lost connection: the robot waits
// and tries again, from the configured nick.
TEST_F(RobotOnManualTime, every_nick_refused_gives_the_try_up_and_reconnects_after_the_wait) {
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(2));
    const std::vector<std::string> nicks = {"bot7",  "bot7_", "bot7__", "bot71", "bot72", "bot73",
                                            "bot74", "bot75", "bot76",  "bot77", "bot78", "bot79"};
    for (std::size_t next = 1; next < nicks.size(); ++next) {
        SCOPED_TRACE(nicks[next]);
        server.SendLine(":irc.test 433 * " + nicks[next - 1] + " :Nickname is already in use");
        ASSERT_TRUE(ProcessEventsUntil([&] { return server.Lines().size() == next + 3; }));
        EXPECT_EQ(server.Lines().back(), "NICK " + nicks[next]);
    }
    server.SendLine(":irc.test 433 * bot79 :Nickname is already in use");
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return frontEnd.HasMemoStartingWith("*** Reconnecting in 2 s (try 1)"); }));
    EXPECT_EQ(server.Lines().size(), nicks.size() + 2);  // no NICK after the last
    EXPECT_TRUE(frontEnd.HasMemoStartingWith("*** The server refused every nick, the last bot79"));
    EXPECT_TRUE(server.WaitForClientClosed());
    clock.Advance(2'000);
    ASSERT_TRUE(server.WaitForClient(2));
    ASSERT_TRUE(server.WaitForLines(3));
    EXPECT_EQ(server.Lines()[1], "NICK bot7");
}

// A server that talks but reads nothing: the robot's lines wait in the connection, it goes on
// reading and answering, and after 30 s without a byte taken it counts the connection as lost
// and reconnects after the usual wait.
TEST(RobotWrites, a_server_that_takes_no_data_is_given_up_after_30_s_and_reconnected) {
    windowtesting::WorkFolder folder;
    folder.WriteKnowledgeFiles();
    testsupport::FakeNetwork network;
    network.script.takesNoBytes = true;
    testsupport::SettingsMap settings{
        {Setting::NickName, "bot7"},
        {Setting::Server, "127.0.0.1"},
        {Setting::Port, "6667"},
        {Setting::CommandChannel, "#robots"},
    };
    app::AppState state;
    RecordingFrontEnd frontEnd;
    app::Robot robot(state, frontEnd, settings, network.Factory());
    robot.StartUp();
    testsupport::ManualClock clock;
    robot.IRCClient.SetClock(clock.Timers(), clock.Ticks());
    robot.SetReconnectClock({clock.Timers(), clock.Ticks(), std::make_shared<MiddleDraw>()});

    robot.GoOnline();
    ASSERT_EQ(network.Count(), 1);
    const auto first = network.Last();
    EXPECT_EQ(first->Unsent().size(), 3u);  // CAP LS, NICK and USER wait
    clock.Advance(10'000);
    first->FeedLine(":irc.test NOTICE bot7 :still talking");
    first->FeedLine("PING :irc.test");
    ASSERT_TRUE(ProcessEventsUntil([&] { return first->Unsent().back() == "PONG :irc.test"; }));
    EXPECT_TRUE(frontEnd.HasMemoStartingWith("-irc.test- still talking"));

    clock.Advance(19'999);
    EXPECT_TRUE(robot.IRCClient.IsConnected());
    const std::size_t before = frontEnd.reports.size();
    clock.Advance(1);
    EXPECT_FALSE(robot.IRCClient.IsConnected());
    EXPECT_TRUE(first->ClosedByClient());
    EXPECT_EQ(std::vector<std::string>(frontEnd.reports.begin() + static_cast<long>(before),
                                       frontEnd.reports.end()),
              (std::vector<std::string>{
                  "memo *** The server took no data for 30 s", "buttons online=off offline=on",
                  "memo *** Reconnecting in 2 s (try 1)", "status Reconnecting in 2 s (try 1)"}));
    clock.Advance(2'000);
    ASSERT_EQ(network.Count(), 2);
    ASSERT_FALSE(network.Last()->Unsent().empty());
    EXPECT_EQ(network.Last()->Unsent().front(), "CAP LS 302");
    EXPECT_TRUE(frontEnd.HasMemoStartingWith("*** Reconnected to 127.0.0.1 port 6667 (try 1)"));
}

TEST_F(RobotOnManualTime, a_failed_online_shows_its_error_and_is_not_retried) {
    int closedPort = 0;
    {
        testsupport::LoopbackServer gone;
        closedPort = gone.Port();
    }
    Write(Setting::Port, std::to_string(closedPort));
    EXPECT_THROW(robot.GoOnline(), std::exception);  // the front end shows it in the error box
    clock.Advance(3'600'000);
    ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_FALSE(robot.Reconnecting());
    EXPECT_FALSE(frontEnd.HasMemoStartingWith("*** Reconnecting"));
    EXPECT_EQ(clock.Pending(), 0u);
}

// A reconnect try that hangs in a TLS handshake the server never answers: Offline comes through
// the event loop that runs meanwhile and ends the try and the reconnecting, and nothing is
// reported as failed.
TEST_F(RobotOnManualTime, offline_calls_off_a_reconnect_try_that_hangs) {
    robot.GoOnline();
    ASSERT_TRUE(server.WaitForLines(2));
    Write(Setting::TLS, "TRUE");  // read anew by the try
    Write(Setting::TLSVerify, "FALSE");
    server.CloseClient();
    ASSERT_TRUE(ProcessEventsUntil([&] { return robot.Reconnecting(); }));
    const std::size_t before = frontEnd.reports.size();
    std::optional<std::chrono::steady_clock::time_point> seen;
    bool asked = false;
    QTimer operatorAct;
    operatorAct.setInterval(10);
    QObject::connect(&operatorAct, &QTimer::timeout, [&] {
        if (asked || server.ClientCount() < 2)
            return;
        if (!seen)
            seen = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - *seen < 200ms)
            return;
        asked = true;
        robot.GoOffline();
    });
    operatorAct.start();
    clock.Advance(2'000);  // the try begins and waits in the handshake until Offline
    operatorAct.stop();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(robot.Reconnecting());
    EXPECT_FALSE(robot.IRCClient.IsConnected());
    const auto reports = ReportsFrom(before);
    EXPECT_NE(std::find(reports.begin(), reports.end(), "memo *** Reconnecting stopped"),
              reports.end());
    EXPECT_TRUE(std::none_of(reports.begin(), reports.end(), [](const std::string& r) {
        return r.find("failed") != std::string::npos || r.rfind("note ", 0) == 0;
    }));
    clock.Advance(3'600'000);
    EXPECT_EQ(server.ClientCount(), 2);
    EXPECT_EQ(clock.Pending(), 0u);
}

TEST_F(RobotOnManualTime, offline_and_the_close_request_stop_a_reconnect_wait) {
    struct Case {
        const char* name;
        void (*stop)(app::Robot&);
    };
    const Case cases[] = {
        {"Offline", [](app::Robot& r) { r.GoOffline(); }},
        {"the close request", [](app::Robot& r) { r.CloseRequest(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's "current client" is the latest it accepted: wait for this connection's
        // own client, or the lines and the close would go to the one of the case before.
        const int accepted = server.ClientCount();
        robot.GoOnline();
        ASSERT_TRUE(server.WaitForClient(accepted + 1));
        ASSERT_TRUE(server.WaitForLines(2));
        server.CloseClient();
        ASSERT_TRUE(ProcessEventsUntil([&] { return robot.Reconnecting(); }));
        const int clients = server.ClientCount();
        const std::size_t before = frontEnd.reports.size();
        c.stop(robot);
        EXPECT_FALSE(robot.Reconnecting());
        const auto reports = ReportsFrom(before);
        EXPECT_NE(std::find(reports.begin(), reports.end(), "memo *** Reconnecting stopped"),
                  reports.end());
        clock.Advance(3'600'000);
        EXPECT_EQ(server.ClientCount(), clients);
        EXPECT_EQ(clock.Pending(), 0u);
    }
}

}  // namespace

namespace {

// Commands from the command channel, refusals and kicks, and what the next connection joins.
class RobotCommands : public RobotOnManualTime {
  protected:
    // Online, through the greeting, into the command channel.
    void Greeted() {
        robot.GoOnline();
        ASSERT_TRUE(server.WaitForLines(2));
        server.SendLine(":irc.test 001 bot7 :Welcome");
        server.SendLine(":irc.test 376 bot7 :End of MOTD");
        ASSERT_TRUE(ProcessEventsUntil([&] { return ServerLinesEqualTo("JOIN #robots") == 1; }));
    }
    // Sends the lines, then waits until the robot has handled every one of them.
    void Handled(std::initializer_list<std::string> lines) {
        for (const std::string& line : lines)
            server.SendLine(line);
        const std::string mark = "mark " + std::to_string(++marks_);
        server.SendLine(":irc.test NOTICE bot7 :" + mark);
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return frontEnd.HasMemoStartingWith("-irc.test- " + mark); }));
    }
    std::vector<std::string> JoinsSent() const {
        std::vector<std::string> joins;
        for (const std::string& line : server.Lines()) {
            if (line.rfind("JOIN ", 0) == 0)
                joins.push_back(line);
        }
        return joins;
    }

  private:
    int marks_ = 0;
};

}  // namespace

TEST_F(RobotCommands, only_senders_in_the_masks_send_the_robot_and_only_into_channels) {
    Write(Setting::CommandMasks, "boss!*@*.example");
    Greeted();
    Handled({
        ":eve!e@evil.example PRIVMSG #robots :!join #trap",
        ":boss!b@home.example PRIVMSG #robots :!join 0",
        ":boss!b@home.example PRIVMSG #robots :!join trap",
        ":boss!b@home.example PRIVMSG #robots :!join #1,#2,#3,#4,#5,#6,#7",
        ":boss!b@home.example PRIVMSG #robots :!join #ok",
    });
    // Handled means written, not yet read by the server: wait for the last join to arrive, and
    // any join refused before it would have arrived before it.
    ASSERT_TRUE(server.WaitForReceived("JOIN #ok"));
    EXPECT_EQ(JoinsSent(), (std::vector<std::string>{"JOIN #robots", "JOIN #ok"}));
    for (const char* memo : {
             "*** !join from eve!e@evil.example ignored: not in CommandMasks",
             "*** !join ignored: \"0\" would part every channel",
             "*** !join ignored: \"trap\" is no channel name (it must begin with one of \"#&\")",
             "*** !join ignored: 7 channels, at most 5 in one !join",
         }) {
        EXPECT_TRUE(frontEnd.HasMemoStartingWith(memo)) << memo;
    }
}

TEST_F(RobotCommands, channels_refused_kicked_from_or_left_are_not_joined_after_a_reconnect) {
    Greeted();
    Handled({":boss!b@h PRIVMSG #robots :!join #stays,#full,#kicked,#left k1"});
    Handled({
        ":irc.test 471 bot7 #full :Cannot join channel (+l)",
        ":bot7!u@h JOIN #kicked",
        ":boss!b@h KICK #kicked bot7 :out",
        ":bot7!u@h JOIN #left",
        ":bot7!u@h PART #left :bye",
    });
    server.CloseClient();
    ASSERT_TRUE(ProcessEventsUntil([&] { return robot.Reconnecting(); }));
    clock.Advance(2'000);
    ASSERT_TRUE(server.WaitForClient(2));
    ASSERT_TRUE(server.WaitForLines(2));
    server.SendLine(":irc.test 001 bot7 :Welcome");
    server.SendLine(":irc.test 376 bot7 :End of MOTD");
    ASSERT_TRUE(ProcessEventsUntil([&] { return ServerLinesEqualTo("JOIN #stays k1") == 1; }));
    Handled({});
    EXPECT_EQ(JoinsSent(), (std::vector<std::string>{"JOIN #robots", "JOIN #stays k1"}));
}
