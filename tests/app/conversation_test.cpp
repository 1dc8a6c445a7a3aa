// The conversation handler with a recording host and an IRC client that is not connected: every
// send the handler makes then comes back through the client's OnError, so the number of those
// reports is the number of sends.
#include "app/conversation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "app/conversationtext.h"
#include "app/userfiles.h"
#include "platform/textfile.h"
#include "profiles/profilefile.h"
#include "tests/support/scriptedclient.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;
using profiles::Setting;
using testsupport::ReadBytes;

namespace {

std::vector<std::string> FileLines(const std::string& path) {
    return platform::SplitTextLines(ReadBytes(path));
}

// The window as the handler sees it: memo lines and waits are recorded; a test may act during a
// wait, as the operator can.
class RecordingHost : public app::ConversationHost {
  public:
    RecordingHost() : RecordingHost(ownClient_) {}
    explicit RecordingHost(irc::TIdIRC& client) : client_(client) {
        client_.Events.OnError = [this](irc::TIdIRC&, irc::TIdIRCUser*, const std::string&,
                                        const std::string& error) { sendErrors.push_back(error); };
    }
    void AppendMemoLine(const std::string& line) override {
        if (onMemo) {
            onMemo(line);
        }
        memo.push_back(line);
    }
    void WaitWithMessages(std::int32_t milliseconds) override {
        waits.push_back(milliseconds);
        if (duringWait) {
            duringWait();
        }
    }
    irc::TIdIRC& Client() override { return client_; }

    std::vector<std::string> memo;
    std::vector<std::int32_t> waits;
    std::vector<std::string> sendErrors;  // OnError reports: one per send while not connected
    std::function<void()> duringWait;
    std::function<void(const std::string&)> onMemo;

  private:
    irc::TIdIRC ownClient_;
    irc::TIdIRC& client_;
};

// A base folder with a loaded profile "bot" and a small knowledge base: "hello" is topic 3,
// reacted to with list 10; list 1 is the fallback and list 2 the repeat list.
class ConversationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fresh folder on every SetUp: table tests call TearDown and SetUp between cases.
        folder_ = std::make_unique<testsupport::TempFolder>();
        state.BaseDir = folder_->Path();
        state.CurrentProfile = "bot";
        state.Knowledge.Clear();
        state.UsedFlags.Clear();
        fs::create_directory(state.BaseDir + "PROFILES");
        Set(Setting::CharTime, "0");

        state.Knowledge.AddKeyword(3, "hello");
        state.Knowledge.SetReaction(3, "10");
        state.Knowledge.AddKeyword(4, "empty");
        state.Knowledge.SetReaction(4, "11");
        state.Knowledge.AddKeyword(5, "broken");
        state.Knowledge.SetReaction(5, "ten");
        state.Knowledge.AddAnswer(1, "What do you mean?");
        state.Knowledge.AddAnswer(2, "We talked about that already.");
        state.Knowledge.AddAnswer(10, "Hi there!");
        state.Knowledge.AddAnswer(11, "");
    }
    void TearDown() override { folder_.reset(); }

    void Set(Setting setting, const std::string& value) {
        profiles::Profile(state.BaseDir, state.CurrentProfile).Write(setting, value);
    }

    void Receive(const std::string& nick, const std::string& command, const std::string& content,
                 app::ConversationHost* through = nullptr) {
        irc::TIdIRCUser user;
        user.Nick = nick;
        app::HandleReceivedLine(state, through != nullptr ? *through : host, &user, command,
                                content);
    }

    std::string LogPath(const std::string& nick) const {
        return app::UserLogPath(state.BaseDir, nick);
    }
    std::string MemoryPath(const std::string& nick) const {
        return app::UserMemoryPath(state.BaseDir, nick);
    }

    app::AppState state;
    RecordingHost host;

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};

// "[time] <nick> text" with any time.
std::string WithoutTime(const std::string& line) {
    const auto close = line.find("] ");
    return line.front() == '[' && close != std::string::npos ? line.substr(close + 2) : line;
}

// How many descriptors of this process name the file.
int OpenHandlesTo(const std::string& path) {
    const fs::path target = fs::canonical(path);
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == target) {
            ++count;
        }
    }
    return count;
}

constexpr const char* kNotConnected = "Not connected to server.";

}  // namespace

TEST(ConversationText, mirror_lines_are_byte_exact) {
    // Spelled byte by byte, so that no escape can swallow the colour digits after it.
    const std::vector<char> query{3,   '1', '4', ',', '0', '<', '-', '-', ' ', 3,
                                  '1', 2,   'a', 'n', 'n', 2,   3,   '1', '4', ':',
                                  ' ', 3,   '1', '2', 2,   'h', 'e', 'l', 'l', 'o'};
    const std::vector<char> answer{3,   '1', '4', ',', '0', '-', '-', '>', ' ', 3,
                                   '1', 2,   'a', 'n', 'n', 2,   3,   '1', '4', ':',
                                   ' ', 3,   '1', '2', 2,   'H', 'i', '!'};
    EXPECT_EQ(app::QueryMirror("ann", "hello"), std::string(query.begin(), query.end()));
    EXPECT_EQ(app::AnswerMirror("ann", "Hi!"), std::string(answer.begin(), answer.end()));
    EXPECT_EQ(app::QueryMirror("", "").size(), 22u);
}

TEST(ConversationText, message_text_starts_after_the_first_colon) {
    struct Case {
        const char* name;
        const char* content;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"space", " ", " "},
        {"plain", "Parlomat :hello", "hello"},
        {"later colons stay", "Parlomat :a:b c:", "a:b c:"},
        {"no colon gives the whole content", "Parlomat hello", "Parlomat hello"},
        {"colon inside a middle word", "Parl:omat :x", "omat :x"},
        {"only a colon", ":", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::MessageText(c.content), c.message);
    }
}

TEST(ConversationText, typing_delay_is_clamped_to_32_bits) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* name;
        std::int32_t charTime;
        std::size_t length;
        std::int32_t delay;
    };
    const Case cases[] = {
        {"plain product", 300, 9, 2700},     {"zero length", 300, 0, 0},
        {"zero char time", 0, 500, 0},       {"negative stays negative", -5, 9, -45},
        {"just fits", kMax, 1, kMax},        {"would wrap", 1000000, 5000, kMax},
        {"huge both", kMax, 1u << 20, kMax}, {"negative huge", kMin, 3, kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::TypingDelay(c.charTime, c.length), c.delay);
    }
}

TEST_F(ConversationTest, private_message_is_remembered_logged_delayed_and_answered) {
    Set(Setting::CharTime, "7");
    Receive("ann", "PRIVMSG", "Parlomat :hello");

    EXPECT_EQ(host.memo, std::vector<std::string>{"Parlomat :hello"});
    std::string expected;
    for (int g = 1; g <= 100; ++g) {
        expected += g == 3 ? "1\r\n" : "0\r\n";
    }
    EXPECT_EQ(ReadBytes(MemoryPath("ann")), expected);

    const auto log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[0]), "<ann> hello");
    EXPECT_EQ(WithoutTime(log[1]), "<Parlomat> Hi there!");
    EXPECT_EQ(host.waits, std::vector<std::int32_t>{7 * 9});
    // Only the answer is sent (no mirrors by default).
    EXPECT_EQ(host.sendErrors, std::vector<std::string>{kNotConnected});

    // The same topic again is answered from the repeat list; the flag stays.
    Receive("ann", "PRIVMSG", "Parlomat :hello");
    const auto again = FileLines(LogPath("ann"));
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(WithoutTime(again[3]), "<Parlomat> We talked about that already.");
    EXPECT_EQ(ReadBytes(MemoryPath("ann")), expected);
}

TEST_F(ConversationTest, message_text_and_path_follow_command_and_target) {
    struct Case {
        const char* name;
        const char* command;
        const char* content;
        const char* logged;  // nullptr: not answered
    };
    const Case cases[] = {
        {"colon in the text", "PRIVMSG", "Parlomat :hello: you:", "<ann> hello: you:"},
        {"single word without colon", "PRIVMSG", "Parlomat hello", "<ann> Parlomat hello"},
        {"ampersand channel is answered in private", "PRIVMSG", "&room :hello", "<ann> hello"},
        {"empty content is private", "PRIVMSG", "", "<ann> "},
        {"CTCP in private is answered", "PRIVMSG", "Parlomat :\x01VERSION\x01",
         "<ann> \x01VERSION\x01"},
        {"hash channel is not answered", "PRIVMSG", "#room :hello", nullptr},
        {"lower-case command is not a private message", "privmsg", "Parlomat :hello", nullptr},
        {"notice is not answered", "NOTICE", "Parlomat :hello", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(app::UserDir(state.BaseDir, "ann"));
        host.sendErrors.clear();
        Receive("ann", c.command, c.content);
        if (c.logged == nullptr) {
            EXPECT_FALSE(fs::exists(app::UserDir(state.BaseDir, "ann")));
            EXPECT_TRUE(host.sendErrors.empty());
            continue;
        }
        const auto log = FileLines(LogPath("ann"));
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(WithoutTime(log[0]), c.logged);
        EXPECT_EQ(host.sendErrors.size(), 1u);
    }
}

TEST_F(ConversationTest, debug_log_only_for_exactly_TRUE_and_before_the_memo) {
    struct Case {
        const char* name;
        const char* value;  // nullptr: key missing
        bool logged;
    };
    const Case cases[] = {
        {"missing key", nullptr, false}, {"TRUE", "TRUE", true},    {"true", "true", false},
        {"True", "True", false},         {"FALSE", "FALSE", false}, {"empty", "", false},
    };
    const std::string debugLog = state.BaseDir + "Debug.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(debugLog);
        if (c.value != nullptr) {
            Set(Setting::DebugMode, c.value);
        }
        bool inLogBeforeMemo = false;
        host.onMemo = [&](const std::string& line) {
            inLogBeforeMemo = ReadBytes(debugLog).find(line) != std::string::npos;
        };
        Receive("", "376", "Parlomat :End of MOTD");
        Receive("srv", "PING", ":srv");
        host.onMemo = nullptr;
        if (c.logged) {
            EXPECT_EQ(ReadBytes(debugLog), "Parlomat :End of MOTD\r\n:srv\r\n");
            EXPECT_TRUE(inLogBeforeMemo);
        } else {
            EXPECT_FALSE(fs::exists(debugLog));
        }
    }
}

TEST_F(ConversationTest, settings_are_read_again_after_the_typing_delay) {
    Set(Setting::PasteQuerys, "TRUE");
    Set(Setting::NickName, "bot7");
    host.duringWait = [this] {
        // The operator saves new options while the robot is typing.
        Set(Setting::NickName, "later");
        Set(Setting::PasteQuerys, "FALSE");
    };
    Receive("ann", "PRIVMSG", "Parlomat :hello");
    const auto log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[1]), "<later> Hi there!");
    // The query mirror and the answer went out; the answer mirror was switched off in between.
    EXPECT_EQ(host.sendErrors.size(), 2u);

    host.sendErrors.clear();
    host.duringWait = [this] { Set(Setting::PasteQuerys, "TRUE"); };
    Receive("ann", "PRIVMSG", "Parlomat :hi");
    EXPECT_EQ(host.sendErrors.size(), 2u);  // answer mirror and answer
}

TEST_F(ConversationTest, typing_delay_is_char_time_times_answer_length) {
    struct Case {
        const char* name;
        const char* charTime;  // nullptr: key missing
        std::int32_t wait;
    };
    const Case cases[] = {
        {"default 300", nullptr, 300 * 9},
        {"zero", "0", 0},
        {"signed", "+2", 18},
        {"negative", "-1", -9},
        {"clamped", "2147483647", std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(profiles::ProfilePath(state.BaseDir, state.CurrentProfile));
        if (c.charTime != nullptr) {
            Set(Setting::CharTime, c.charTime);
        }
        fs::remove_all(app::UserDir(state.BaseDir, "ann"));
        host.waits.clear();
        Receive("ann", "PRIVMSG", "Parlomat :hello");
        EXPECT_EQ(host.waits, std::vector<std::int32_t>{c.wait});
    }
}

TEST_F(ConversationTest, bad_char_time_logs_and_mirrors_the_query_then_stops) {
    Set(Setting::CharTime, "abc");
    Set(Setting::PasteQuerys, "TRUE");
    Receive("ann", "PRIVMSG", "Parlomat :hello");

    EXPECT_EQ(host.memo, (std::vector<std::string>{"Parlomat :hello",
                                                   "*** 'abc' is not a valid integer value"}));
    const auto log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(WithoutTime(log[0]), "<ann> hello");
    EXPECT_TRUE(host.waits.empty());
    EXPECT_EQ(host.sendErrors.size(), 1u) << "only the query mirror may go out";
    // The flag set by the reply stays saved.
    EXPECT_EQ(app::MemoryFileBytes([] {
                  engine::UsedFlags f;
                  f[3] = true;
                  return f;
              }()),
              ReadBytes(MemoryPath("ann")));

    // The next message is answered normally once the setting is fixed.
    Set(Setting::CharTime, "0");
    Set(Setting::PasteQuerys, "FALSE");
    host.memo.clear();
    host.sendErrors.clear();
    Receive("ann", "PRIVMSG", "Parlomat :what");
    EXPECT_EQ(host.memo, std::vector<std::string>{"Parlomat :what"});
    EXPECT_EQ(FileLines(LogPath("ann")).size(), 3u);
    EXPECT_EQ(host.sendErrors.size(), 1u);
}

TEST_F(ConversationTest, errors_end_the_line_with_one_memo_line) {
    struct Case {
        const char* name;
        std::function<void(app::AppState&)> arrange;
        const char* message;
        std::string memoError;
        bool memoryWritten;
        std::size_t logLines;
    };
    const Case cases[] = {
        {"empty fallback list stops before logging",
         [](app::AppState& s) {
             s.Knowledge.Clear();
             s.Knowledge.AddKeyword(3, "hello");
         },
         "zzz", "*** List index out of bounds (0)", true, 0},
        {"reaction that is not a number", [](app::AppState&) {}, "broken",
         "*** 'ten' is not a valid integer value", true, 0},
        {"memory folder blocked by a file",
         [](app::AppState& s) { std::ofstream(s.BaseDir + "ann") << "x"; }, "hello",
         "*** Not a directory", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationTest::TearDown();
        ConversationTest::SetUp();
        c.arrange(state);
        host.memo.clear();
        host.sendErrors.clear();
        host.waits.clear();
        Receive("ann", "PRIVMSG", std::string("Parlomat :") + c.message);

        ASSERT_EQ(host.memo.size(), 2u);
        EXPECT_EQ(host.memo[1], c.memoError);
        EXPECT_EQ(fs::is_regular_file(MemoryPath("ann")), c.memoryWritten);
        EXPECT_FALSE(fs::exists(LogPath("ann")));
        EXPECT_TRUE(host.waits.empty());
        EXPECT_TRUE(host.sendErrors.empty()) << "no answer may be sent after an error";
    }
}

TEST_F(ConversationTest, empty_answer_is_still_logged_and_sent) {
    Set(Setting::CharTime, "300");
    Receive("ann", "PRIVMSG", "Parlomat :empty");
    const auto log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[1]), "<Parlomat> ");
    EXPECT_EQ(host.waits, std::vector<std::int32_t>{0});
    EXPECT_EQ(host.sendErrors.size(), 1u);
}

TEST_F(ConversationTest, hostile_nick_stays_inside_base_dir) {
    Receive("../evil", "PRIVMSG", "Parlomat :hello");
    EXPECT_FALSE(fs::exists(fs::path(state.BaseDir).parent_path().parent_path() / "evil"));
    const auto log = FileLines(state.BaseDir + "..%2Fevil/..%2Fevil.log");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[0]), "<../evil> hello");
}

TEST_F(ConversationTest, join_is_obeyed_only_from_exactly_the_command_channel) {
    struct Case {
        const char* name;
        const char* commandChannel;  // nullptr: the default "#Parlo-M4T"
        const char* command;
        const char* content;
        bool joins;
    };
    const Case cases[] = {
        {"channel message", nullptr, "PRIVMSG", "#Parlo-M4T :!JOIN #other key", true},
        {"notice to the channel", nullptr, "NOTICE", "#Parlo-M4T :!join #other", true},
        {"topic change", nullptr, "TOPIC", "#Parlo-M4T :!join #other", true},
        {"mixed case word", "#ops", "PRIVMSG", "#ops :!JoIn #x", true},
        {"no channel word still joins", "#ops", "PRIVMSG", "#ops :!join", true},
        {"channel that only begins with the name", nullptr, "PRIVMSG", "#Parlo-M4Tx :!join #other",
         false},
        {"channel name in another case", nullptr, "PRIVMSG", "#parlo-m4t :!join #other", false},
        {"empty setting obeys nobody", "", "PRIVMSG", "#any :!join #other", false},
        {"empty setting, empty target", "", "NOTICE", " :!join #other", false},
        {"other first word", nullptr, "PRIVMSG", "#Parlo-M4T :hello !join #other", false},
        {"word glued to more", nullptr, "PRIVMSG", "#Parlo-M4T :!joinx #other", false},
        {"leading blank makes an empty first word", nullptr, "PRIVMSG", "#Parlo-M4T : !join #other",
         false},
        {"non-ASCII letters are not folded", nullptr, "PRIVMSG", "#Parlo-M4T :!J\xD6IN #x", false},
        {"numeric line", nullptr, "332", "Parlomat #Parlo-M4T :!join #other", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(profiles::ProfilePath(state.BaseDir, state.CurrentProfile));
        if (c.commandChannel != nullptr) {
            Set(Setting::CommandChannel, c.commandChannel);
        }
        host.sendErrors.clear();
        Receive("eve", c.command, c.content);
        EXPECT_EQ(host.sendErrors.size(), c.joins ? 1u : 0u);
        EXPECT_FALSE(fs::exists(app::UserDir(state.BaseDir, "eve")));
    }
}

TEST_F(ConversationTest, join_in_private_is_answered_and_nothing_joined) {
    Receive("eve", "PRIVMSG", "Parlomat :!join #other key");
    const auto log = FileLines(LogPath("eve"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[0]), "<eve> !join #other key");
    EXPECT_EQ(WithoutTime(log[1]), "<Parlomat> What do you mean?");
    EXPECT_EQ(host.sendErrors.size(), 1u) << "only the answer";
    EXPECT_EQ(FileLines(state.BaseDir + "UnknownReply.log"),
              std::vector<std::string>{"!join #other key"});
}

namespace {

// The same with a client connected to a scripted server, so that the lines on the wire can be
// compared byte for byte.
class ConversationWireTest : public ConversationTest {
  protected:
    void SetUp() override {
        ConversationTest::SetUp();
        scripted.Connect();
        registration = scripted.Server().Written().size();
    }
    void ReceiveOnWire(const std::string& nick, const std::string& command,
                       const std::string& content) {
        Receive(nick, command, content, &wire);
    }
    // What the handler sent, registration left out.
    std::vector<std::string> Sent() const {
        const auto all = scripted.network.Last()->Written();
        return {all.begin() + static_cast<std::ptrdiff_t>(registration), all.end()};
    }

    testsupport::ScriptedClient scripted;
    RecordingHost wire{scripted.client};
    std::size_t registration = 0;
};

}  // namespace

TEST_F(ConversationWireTest, mirrors_go_to_the_command_channel_around_the_delay_then_the_answer) {
    Set(Setting::PasteQuerys, "TRUE");
    Set(Setting::CommandChannel, "#ops");
    Set(Setting::CharTime, "5");
    std::vector<std::string> sentDuringWait;
    int logHandlesDuringWait = 0;
    wire.duringWait = [&] {
        sentDuringWait = Sent();
        logHandlesDuringWait = OpenHandlesTo(LogPath("ann"));
    };
    ReceiveOnWire("ann", "PRIVMSG", "Parlomat :hello");

    const std::string queryMirror = "PRIVMSG #ops :" + app::QueryMirror("ann", "hello");
    EXPECT_EQ(sentDuringWait, std::vector<std::string>{queryMirror});
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          queryMirror,
                          "PRIVMSG #ops :" + app::AnswerMirror("ann", "Hi there!"),
                          "PRIVMSG ann :Hi there!",
                      }));
    EXPECT_EQ(wire.waits, std::vector<std::int32_t>{45});
    EXPECT_EQ(logHandlesDuringWait, 1) << "the log is held open across the delay";
    EXPECT_EQ(OpenHandlesTo(LogPath("ann")), 0);
    EXPECT_TRUE(wire.sendErrors.empty());
}

TEST_F(ConversationWireTest, join_sends_channel_and_key_words) {
    struct Case {
        const char* name;
        const char* content;
        const char* sent;
    };
    const Case cases[] = {
        {"channel and key", "#Parlo-M4T :!JOIN #other key", "JOIN #other key"},
        {"channel only", "#Parlo-M4T :!join #other", "JOIN #other"},
        {"words after the key are ignored", "#Parlo-M4T :!join #a k more words", "JOIN #a k"},
        {"no channel word", "#Parlo-M4T :!join", "JOIN "},
        {"content without colon is all words", "#Parlo-M4T !join", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = Sent().size();
        ReceiveOnWire("eve", "PRIVMSG", c.content);
        const auto sent = Sent();
        if (c.sent == nullptr) {
            EXPECT_EQ(sent.size(), before);
        } else {
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.back(), c.sent);
        }
    }
}

TEST_F(ConversationWireTest, failing_send_ends_the_line_with_the_log_closed) {
    struct Case {
        const char* name;
        bool paste;
        int failAtSend;  // index of the handler's first send that fails
        std::size_t logLines;
        std::size_t waits;
    };
    const Case cases[] = {
        {"answer fails", false, 0, 2, 1},
        {"query mirror fails", true, 0, 1, 0},
        {"answer mirror fails", true, 1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(app::UserDir(state.BaseDir, "ann"));
        Set(Setting::PasteQuerys, c.paste ? "TRUE" : "FALSE");
        scripted.network.script.failWriteAt = static_cast<int>(registration) + c.failAtSend;
        scripted.Connect();  // a fresh connection with the new script
        wire.memo.clear();
        wire.waits.clear();
        ReceiveOnWire("ann", "PRIVMSG", "Parlomat :hello");

        ASSERT_EQ(wire.memo.size(), 2u);
        EXPECT_EQ(wire.memo[1].rfind("*** ", 0), 0u) << wire.memo[1];
        EXPECT_EQ(FileLines(LogPath("ann")).size(), c.logLines);
        EXPECT_EQ(wire.waits.size(), c.waits);
        EXPECT_EQ(OpenHandlesTo(LogPath("ann")), 0) << "the log was left open";
    }
}

TEST_F(ConversationWireTest, server_closing_during_the_delay_costs_only_the_answer) {
    Set(Setting::PasteQuerys, "TRUE");
    Set(Setting::CharTime, "1");
    wire.duringWait = [&] {
        scripted.Server().ServerClose();
        scripted.PumpUntil([&] { return !scripted.client.IsConnected(); });
    };
    ReceiveOnWire("ann", "PRIVMSG", "Parlomat :hello");

    EXPECT_FALSE(scripted.client.IsConnected());
    const auto log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[1]), "<Parlomat> Hi there!");
    // The query mirror went out; the answer mirror and the answer were reported as not sent.
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(wire.sendErrors, (std::vector<std::string>{kNotConnected, kNotConnected}));
    EXPECT_EQ(wire.memo, std::vector<std::string>{"Parlomat :hello"});
    EXPECT_EQ(OpenHandlesTo(LogPath("ann")), 0);
}
