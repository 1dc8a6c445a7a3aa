// The conversation handler with a recording host and time run by hand: every memo line, message
// and join the handler makes is recorded with the moment it happened, and answers go out only
// when the test moves the clock past their typing delay.
#include "app/conversation.h"
#include "app/knowledgegaps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "app/conversationtext.h"
#include "app/userfiles.h"
#include "platform/error.h"
#include "platform/textfile.h"
#include "profiles/profilefile.h"
#include "tests/support/manualclock.h"
#include "tests/support/scriptedclient.h"
#include "tests/support/scriptedfiles.h"
#include "tests/support/settingsmap.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;
using profiles::Setting;
using testsupport::ReadBytes;

namespace {

std::vector<std::string> FileLines(const std::string& path) {
    return platform::SplitTextLines(ReadBytes(path));
}

// A message the robot sent: to whom, what, and when on the test's clock.
struct Message {
    std::uint32_t at;
    std::string target;
    std::string text;
    // Whole lists of messages are compared with this, the time included, so a right answer sent a
    // millisecond late still fails a test.
    bool operator==(const Message&) const = default;
};
// GoogleTest finds this function through the type of its argument and uses it to print failures,
// so it has to stay in the same namespace as Message.
void PrintTo(const Message& m, std::ostream* out) {
    *out << "{" << m.at << " ms, " << m.target << ", \"" << m.text << "\"}";
}

// What the window and the connection see of the handler.
class RecordingHost : public app::ConversationHost {
  public:
    // The clock is held by reference and must outlive the host; the fixture declares it first for
    // that reason.
    explicit RecordingHost(const testsupport::ManualClock& clock) : clock_(clock) {}
    void AppendMemoLine(const std::string& line) override {
        // The hook runs before the line is stored, so a test can look at the files as they are at
        // the moment the handler speaks.
        if (onMemo) {
            onMemo(line);
        }
        memo.push_back(line);
    }
    bool IsConnected() const override { return connected; }
    void SendPrivMsg(const std::string& target, const std::string& text,
                     const std::string& lane) override {
        // Each failing call uses up one failure and throws before anything is recorded, so a
        // failed send leaves no entry in messages or lanes.
        if (failSends > 0) {
            --failSends;
            throw platform::Error("Broken pipe");
        }
        messages.push_back({clock_.Now(), target, text});
        lanes.push_back(lane);
    }
    std::size_t DropQueuedLines(const std::string& lane) override {
        // This host has no send queue. It notes which lane was to be emptied and reports 0 lines,
        // so the counts of dropped answers in these tests come from the answers still waiting in
        // the handler.
        droppedLanes.push_back(lane);
        return 0;
    }
    void JoinChannel(const std::string& channel, const std::string& key) override {
        joins.push_back({channel, key});
    }
    std::string ChannelPrefixes() const override { return prefixes; }

    std::vector<std::string> memo;
    std::vector<Message> messages;
    // Entry i belongs to messages[i]. Table tests clear messages alone, so a test that reads the
    // lanes must not have cleared just one of the two.
    std::vector<std::string> lanes;  // the lane of each message
    std::vector<std::string> droppedLanes;
    std::vector<std::pair<std::string, std::string>> joins;  // channel, key
    bool connected = true;
    int failSends = 0;  // this many sends raise an error first
    std::string prefixes = "#&";
    std::function<void(const std::string&)> onMemo;

  private:
    const testsupport::ManualClock& clock_;
};

// A base folder for the users' files, the settings in memory and a small knowledge base: "hello"
// is topic 3, reacted to with list 10; list 1 is the fallback and list 2 the repeat list.
class ConversationTest : public ::testing::Test {
  protected:
    // This renews the folder, the settings, the knowledge and the flags. The host, the clock and
    // the conversation live on through the whole test, so table tests clear the host's records
    // themselves, and what the conversation remembers of users and notes carries over from row to
    // row.
    void SetUp() override {
        // A fresh folder on every SetUp: table tests call TearDown and SetUp between cases.
        folder_ = std::make_unique<testsupport::TempFolder>();
        state.BaseDir = folder_->Path();
        state.Knowledge.Clear();
        state.UsedFlags.Clear();
        settings.Clear();
        // At 0 ms a character each answer is due as soon as the timers run; tests about timing set
        // their own value.
        Set(Setting::CharTime, "0");

        // Topics 4 and 5 serve the edge cases: "empty" leads to list 11, whose one answer has no
        // text, and "broken" has the reaction "ten", which cannot be read as a list number.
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

    void Set(Setting setting, const std::string& value) { settings.Set(setting, value); }

    void Receive(const std::string& nick, const std::string& command, const std::string& content,
                 const std::string& address = "id@host.example") {
        // The user exists for this one call. An answer goes out later, from a timer, so the
        // handler has to take the nick it needs before it returns.
        irc::TIdIRCUser user;
        user.Nick = nick;
        user.Address = address;
        conversation.HandleReceivedLine(&user, command, content);
    }
    // A private message to the robot.
    void Ask(const std::string& nick, const std::string& text) {
        Receive(nick, "PRIVMSG", "Parlomat :" + text);
    }
    // Lets every waiting answer come due.
    void TypeEverything() { clock.Advance(std::numeric_limits<std::int32_t>::max()); }
    // The texts sent to target, in order.
    std::vector<std::string> TextsTo(const std::string& target) const {
        std::vector<std::string> texts;
        for (const auto& m : host.messages) {
            if (m.target == target) {
                texts.push_back(m.text);
            }
        }
        return texts;
    }

    std::string LogPath(const std::string& nick) const {
        return app::UserLogPath(state.BaseDir, nick);
    }
    std::string MemoryPath(const std::string& nick) const {
        return app::UserMemoryPath(state.BaseDir, nick);
    }

    // The order of these members matters: the conversation is built from the ones above it and
    // goes on using them, so it comes last and is destroyed before them.
    app::AppState state;
    testsupport::ManualClock clock;
    RecordingHost host{clock};
    testsupport::SettingsMap settings;
    app::Conversation conversation{
        state, host, settings, clock.Timers(), platform::SystemFileCalls(), clock.Ticks()};

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};

// "[time] <nick> text" with any time.
std::string WithoutTime(const std::string& line) {
    // Cuts at the first "] ", so "[14:05:09] <ann> a] b" gives "<ann> a] b", and a line without a
    // leading bracket comes back whole. The line must not be empty, because front() is read first.
    const auto close = line.find("] ");
    return line.front() == '[' && close != std::string::npos ? line.substr(close + 2) : line;
}

// How many descriptors of this process name the file.
int OpenHandlesTo(const std::string& path) {
    // The links in /proc/self/fd hold resolved paths, so the path is resolved as well before
    // comparing. canonical throws for a file that does not exist, so this can be asked once the
    // log has been written.
    const fs::path target = fs::canonical(path);
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        // With an error code, a link that cannot be read yields an empty path, which differs from
        // the target, instead of an exception that would end the test.
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == target) {
            ++count;
        }
    }
    return count;
}

}  // namespace

// In IRC text byte 3 begins a colour code and byte 2 switches bold. The arrow tells the direction:
// "<--" for what a user said, "-->" for what the robot answers.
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
    // The frame alone: the query above has 30 bytes, less 3 for "ann" and 5 for "hello" leaves 22.
    // Empty parts must not change the frame.
    EXPECT_EQ(app::QueryMirror("", "").size(), 22u);
}

TEST(ConversationText, message_text_starts_after_the_first_colon) {
    struct Case {
        const char* name;
        const char* content;
        const char* message;
    };
    // The cut is at the first colon wherever it stands, even inside the target: "Parl:omat :x"
    // gives "omat :x". Without a colon nothing is cut, so no text gets lost.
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
    // 1000000 times 5000 is 5000000000, more than 2147483647. Kept in 32 bits it would wrap to
    // 705032704, a much shorter delay than asked for, so the product is held at the limit. The
    // length is unsigned, yet the sign has to survive: -5 times 9 is -45.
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

TEST_F(ConversationTest, private_message_is_remembered_logged_and_answered_after_its_delay) {
    Set(Setting::CharTime, "7");
    Ask("ann", "hello");

    // "Hi there!" has 9 characters, so at 7 ms each the wait is 63 ms, which the memo rounds to
    // 0.1 s.
    EXPECT_EQ(host.memo, (std::vector<std::string>{"<ann> hello", "ann: answer waiting (0.1 s)"}));
    std::string expected;
    // The memory file has one line for each group from 1 to 100, "1" where the topic has come up.
    // "hello" is topic 3, so the third line alone is set.
    for (int g = 1; g <= 100; ++g) {
        expected += g == 3 ? "1\r\n" : "0\r\n";
    }
    EXPECT_EQ(ReadBytes(MemoryPath("ann")), expected);
    // The query is logged on arrival; the answer is not said yet.
    auto log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(WithoutTime(log[0]), "<ann> hello");
    EXPECT_EQ(conversation.WaitingAnswers(), 1u);

    // 7 ms for each of the 9 characters: not a millisecond earlier.
    clock.Advance(62);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(FileLines(LogPath("ann")).size(), 1u);
    clock.Advance(1);
    EXPECT_EQ(host.messages, (std::vector<Message>{{63, "ann", "Hi there!"}}));
    log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[1]), "<Parlomat> Hi there!");
    EXPECT_EQ(conversation.WaitingAnswers(), 0u);

    // The same topic again is answered from the repeat list; the flag stays.
    Ask("ann", "hello");
    TypeEverything();
    EXPECT_EQ(TextsTo("ann"),
              (std::vector<std::string>{"Hi there!", "We talked about that already."}));
    const auto again = FileLines(LogPath("ann"));
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(WithoutTime(again[3]), "<Parlomat> We talked about that already.");
    EXPECT_EQ(ReadBytes(MemoryPath("ann")), expected);
}

TEST_F(ConversationTest,
       an_ignored_user_loses_waiting_answers_and_is_not_heard_until_the_time_ends) {
    Set(Setting::CharTime, "100");
    Ask("ann", "hello");
    Ask("ann", "hello");
    Ask("bob", "hello");
    ASSERT_EQ(conversation.WaitingAnswers(), 3u);

    // The nick is matched without regard to case. The result counts the waiting answers dropped,
    // both of ann's, while bob's stays.
    EXPECT_EQ(conversation.IgnoreUser("ANN", 5000, app::IgnoreReason::Operator), 2u);
    EXPECT_EQ(conversation.WaitingAnswers(), 1u);
    Ask("ann", "hello");
    EXPECT_EQ(conversation.WaitingAnswers(), 1u);
    // This also carries the clock past the 5000 ms of ignoring. Ann still gets nothing, because
    // her message was dropped on arrival and not kept for later.
    TypeEverything();
    EXPECT_TRUE(TextsTo("ann").empty());
    EXPECT_EQ(TextsTo("bob"), std::vector<std::string>{"Hi there!"});
    // The messages that arrived while ignored left no trace in the log: only the two queries.
    EXPECT_EQ(FileLines(LogPath("ann")).size(), 2u);

    clock.Advance(5000);
    Ask("ann", "hello");
    TypeEverything();
    // The topic was remembered when the first "hello" arrived, although its answer was dropped, so
    // this one is answered from the repeat list.
    EXPECT_EQ(TextsTo("ann"), std::vector<std::string>{"We talked about that already."});

    conversation.IgnoreUser("ann", 60000, app::IgnoreReason::Flood);
    // Ending the ignoring early must take effect at once: the clock has not moved since
    // IgnoreUser, and the next message is answered.
    EXPECT_TRUE(conversation.StopIgnoring("ann"));
    Ask("ann", "hello");
    TypeEverything();
    EXPECT_EQ(TextsTo("ann").size(), 2u);
}

TEST_F(ConversationTest, each_user_is_answered_in_order_on_their_own_clock) {
    struct Asked {
        std::uint32_t at;
        const char* nick;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Asked> asked;
        std::vector<Message> answered;
    };
    // CharTime 10: "Hi there!" types for 90 ms, "What do you mean?" for 170 ms.
    const Case cases[] = {
        {"one message", {{0, "ann", "hello"}}, {{90, "ann", "Hi there!"}}},
        {"two quick messages go out in order, the second typed after the first went out",
         {{0, "ann", "hello"}, {20, "ann", "zzz"}},
         {{90, "ann", "Hi there!"}, {260, "ann", "What do you mean?"}}},
        {"a message after the answer types from its own arrival",
         {{0, "ann", "hello"}, {100, "ann", "zzz"}},
         {{90, "ann", "Hi there!"}, {270, "ann", "What do you mean?"}}},
        {"a short answer to another user does not wait for a long one",
         {{0, "ann", "zzz"}, {30, "bob", "hello"}},
         {{120, "bob", "Hi there!"}, {170, "ann", "What do you mean?"}}},
        {"users asking at the same moment are answered at the same moment",
         {{0, "ann", "hello"}, {0, "bob", "hello"}, {0, "cid", "hello"}},
         {{90, "ann", "Hi there!"}, {90, "bob", "Hi there!"}, {90, "cid", "Hi there!"}}},
        {"queues of two users interleave",
         {{0, "ann", "hello"}, {0, "ann", "zzz"}, {10, "bob", "zzz"}, {10, "bob", "hello"}},
         {{90, "ann", "Hi there!"},
          {180, "bob", "What do you mean?"},
          {260, "ann", "What do you mean?"},
          {270, "bob", "Hi there!"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationTest::TearDown();
        ConversationTest::SetUp();
        Set(Setting::CharTime, "10");
        host.messages.clear();
        // The clock runs on from row to row, so the times in the table count from the start of
        // their row.
        const std::uint32_t start = clock.Now();
        for (const auto& asked : c.asked) {
            // The times within a row must not go down: the difference is unsigned, and a step back
            // would become a huge step forward.
            clock.Advance(start + asked.at - clock.Now());
            Ask(asked.nick, asked.text);
        }
        TypeEverything();
        std::vector<Message> answered = host.messages;
        for (auto& m : answered) {
            // The subtraction wraps at 32 bits. The TypeEverything calls of six rows carry the
            // count past that range, and the difference still gives the time since the row began.
            m.at -= start;
        }
        EXPECT_EQ(answered, c.answered);
    }
}

TEST_F(ConversationTest, the_log_holds_queries_on_arrival_and_answers_when_they_go_out) {
    Set(Setting::CharTime, "10");
    Ask("ann", "hello");
    Ask("ann", "zzz");
    EXPECT_EQ(OpenHandlesTo(LogPath("ann")), 0) << "no log stays open while answers wait";
    TypeEverything();
    const auto log = FileLines(LogPath("ann"));
    std::vector<std::string> lines;
    for (const auto& line : log) {
        lines.push_back(WithoutTime(line));
    }
    // The log follows the order of events and does not pair questions with answers: both queries
    // stand before the first answer, because they arrived while it was being typed.
    EXPECT_EQ(lines, (std::vector<std::string>{"<ann> hello", "<ann> zzz", "<Parlomat> Hi there!",
                                               "<Parlomat> What do you mean?"}));
}

TEST_F(ConversationTest, message_text_and_path_follow_command_and_target) {
    struct Case {
        const char* name;
        const char* command;
        const char* content;
        const char* logged;           // nullptr: not answered
        const char* prefixes = "#&";  // the server's CHANTYPES
    };
    // Whether a target is a channel depends on the prefixes the host reports: "&lobby" is a
    // channel under "#&" and a private target under "#". A CTCP marker counts at the very start of
    // the text; further on it is ordinary chat.
    const Case cases[] = {
        {"colon in the text", "PRIVMSG", "Parlomat :hello: you:", "<ann> hello: you:"},
        {"single word without colon", "PRIVMSG", "Parlomat hello", "<ann> Parlomat hello"},
        {"ampersand channel is not answered", "PRIVMSG", "&lobby :hello", nullptr},
        {"ampersand is no channel where the server has only hash", "PRIVMSG", "&lobby :hello",
         "<ann> hello", "#"},
        {"a prefix the server names is a channel", "PRIVMSG", "!room :hello", nullptr, "#!"},
        {"empty content is private", "PRIVMSG", "", "<ann> "},
        {"CTCP in private gets the client's reply only", "PRIVMSG", "Parlomat :\x01VERSION\x01",
         nullptr},
        {"an action in private is no chat either", "PRIVMSG",
         "Parlomat :\x01"
         "ACTION waves\x01",
         nullptr},
        {"a marker later in the text is chat", "PRIVMSG", "Parlomat :hi \x01VERSION\x01",
         "<ann> hi \x01VERSION\x01"},
        {"hash channel is not answered", "PRIVMSG", "#room :hello", nullptr},
        {"lower-case command is not a private message", "privmsg", "Parlomat :hello", nullptr},
        {"notice is not answered", "NOTICE", "Parlomat :hello", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ann's log and memory lie in this folder. Without removing it, lines from earlier rows
        // would spoil the counts and the checks that nothing was written.
        fs::remove_all(app::UserDir(state.BaseDir, "ann"));
        fs::remove(state.BaseDir + "UnknownReply.log");
        host.messages.clear();
        host.prefixes = c.prefixes;
        Receive("ann", c.command, c.content);
        TypeEverything();
        if (c.logged == nullptr) {
            EXPECT_FALSE(fs::exists(app::UserDir(state.BaseDir, "ann")));
            EXPECT_FALSE(fs::exists(state.BaseDir + "UnknownReply.log"));
            EXPECT_TRUE(host.messages.empty());
            continue;
        }
        const auto log = FileLines(LogPath("ann"));
        // One line for the query and one for the answer, so a row that logs anything must also
        // have been answered.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(WithoutTime(log[0]), c.logged);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].target, "ann");
    }
}

TEST_F(ConversationTest, debug_log_only_for_exactly_TRUE_with_the_sender_and_before_the_memo) {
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
        // Nothing clears the settings between rows, so the row with the missing key has to stay
        // first; after any other row the key would still be there.
        if (c.value != nullptr) {
            Set(Setting::DebugMode, c.value);
        }
        // The raw lines shown in the memo as well, to see that the log had them first.
        Set(Setting::ShowRawLines, "TRUE");
        int inLogBeforeMemo = 0;
        host.onMemo = [&](const std::string& line) {
            // In the memo a raw line begins with "< ", in the log with the time in brackets. The
            // text after each is compared, with the line end, so a line half written does not
            // count.
            if (line.rfind("< ", 0) == 0 &&
                ReadBytes(debugLog).find("] " + line.substr(2) + "\r\n") != std::string::npos)
                ++inLogBeforeMemo;
        };
        // With an empty nick the line is logged without a sender in front, even though an address
        // is given. The next line has a nick and therefore the full sender, and its byte 0x01 is
        // written out as hex.
        Receive("", "376", "Parlomat :End of MOTD");
        Receive("srv", "PING", ":srv\x01");
        // The hook refers to this row's counter, so it is taken off before the counter goes out of
        // scope.
        host.onMemo = nullptr;
        Set(Setting::ShowRawLines, "FALSE");
        if (c.logged) {
            const auto lines = FileLines(debugLog);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(WithoutTime(lines[0]), "376 Parlomat :End of MOTD");
            EXPECT_EQ(WithoutTime(lines[1]), ":srv!id@host.example PING :srv\\x01");
            EXPECT_EQ(inLogBeforeMemo, 2);
        } else {
            EXPECT_FALSE(fs::exists(debugLog));
        }
    }
}

TEST_F(ConversationTest, settings_are_read_again_when_the_answer_goes_out) {
    // The nick, the mirror switch and the command channel are looked up again when the answer goes
    // out. CharTime is different: it fixes the delay on arrival, here 1 ms times 9 characters.
    Set(Setting::PasteQuerys, "TRUE");
    Set(Setting::NickName, "bot7");
    Set(Setting::CommandChannel, "#ops");
    Set(Setting::CharTime, "1");
    Ask("ann", "hello");
    // The operator saves new options while the robot is typing.
    Set(Setting::NickName, "later");
    Set(Setting::PasteQuerys, "FALSE");
    TypeEverything();
    const auto log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[1]), "<later> Hi there!");
    // The query mirror and the answer went out; the answer mirror was switched off in between.
    EXPECT_EQ(host.messages, (std::vector<Message>{{0, "#ops", app::QueryMirror("ann", "hello")},
                                                   {9, "ann", "Hi there!"}}));

    host.messages.clear();
    // PasteQuerys is still FALSE on arrival, so no query mirror goes out. By the time of sending
    // it is TRUE, and the answer's mirror goes to the channel set by then, ahead of the answer.
    Ask("ann", "hello");
    Set(Setting::PasteQuerys, "TRUE");
    Set(Setting::CommandChannel, "#elsewhere");
    TypeEverything();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].target, "#elsewhere");
    EXPECT_EQ(host.messages[0].text, app::AnswerMirror("ann", "We talked about that already."));
    EXPECT_EQ(host.messages[1].target, "ann");
}

TEST_F(ConversationTest, typing_delay_is_char_time_times_answer_length_read_on_arrival) {
    struct Case {
        const char* name;
        const char* charTime;  // nullptr: key missing
        std::int32_t wait;
    };
    // The answer has 9 characters: "+2" gives 18 ms, and "-1" gives -9, which counts as already
    // due. The largest value times 9 is far past 32 bits and is held at the limit.
    const Case cases[] = {
        {"default 300", nullptr, 300 * 9},
        {"zero", "0", 0},
        {"signed", "+2", 18},
        {"negative goes out at once", "-1", 0},
        {"clamped", "2147483647", std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Clear();
        if (c.charTime != nullptr) {
            Set(Setting::CharTime, c.charTime);
        }
        // Forgets topic 3 again. Otherwise each row after the first would be answered from the
        // repeat list, with another length and so another delay.
        fs::remove_all(app::UserDir(state.BaseDir, "ann"));
        host.messages.clear();
        // The five messages arrive at 0, 2700, 2700, 2718 and 2718 ms, which is just what the
        // default limit of 5 messages in 10 s lets through. One more row before the last would be
        // a sixth message in that window, and ann would be ignored.
        Ask("ann", "hello");
        // A change after arrival does not move the answer.
        Set(Setting::CharTime, "5");
        if (c.wait > 0) {
            clock.Advance(static_cast<std::uint32_t>(c.wait) - 1);
            EXPECT_TRUE(host.messages.empty());
            clock.Advance(1);
        } else {
            // An answer that is due at once still waits for the timers, so they are run without
            // moving the time.
            clock.Advance(0);
        }
        EXPECT_EQ(TextsTo("ann"), std::vector<std::string>{"Hi there!"});
    }
}

TEST_F(ConversationTest, bad_char_time_logs_and_mirrors_the_query_then_stops) {
    // CharTime is read late: by then the memory is saved, the query logged and its mirror sent. A
    // bad value therefore costs the answer and nothing before it, and no answer is left waiting.
    Set(Setting::CharTime, "abc");
    Set(Setting::PasteQuerys, "TRUE");
    Ask("ann", "hello");
    TypeEverything();

    EXPECT_EQ(host.memo,
              (std::vector<std::string>{"<ann> hello",
                                        "*** Misc/CharTime: 'abc' is not a valid integer value "
                                        "(accepted: a whole number of 0 or more)"}));
    const auto log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(WithoutTime(log[0]), "<ann> hello");
    EXPECT_EQ(conversation.WaitingAnswers(), 0u);
    EXPECT_EQ(host.messages,
              (std::vector<Message>{{0, "#Parlo-M4T", app::QueryMirror("ann", "hello")}}))
        << "only the query mirror may go out";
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
    host.messages.clear();
    Ask("ann", "what");
    TypeEverything();
    EXPECT_EQ(host.memo, (std::vector<std::string>{"<ann> what", "ann: answer waiting (0.0 s)",
                                                   "-> ann: What do you mean?"}));
    // Two queries and one answer: the message that met the bad setting left no answer line.
    EXPECT_EQ(FileLines(LogPath("ann")).size(), 3u);
    EXPECT_EQ(TextsTo("ann"), std::vector<std::string>{"What do you mean?"});
}

TEST_F(ConversationTest, errors_end_the_line_with_one_memo_line) {
    struct Case {
        const char* name;
        std::function<void(app::AppState&)> arrange;
        const char* message;
        std::string memoError;
        bool memoryWritten;
    };
    // All four rows fail while the answer is being picked. That step comes after the memory is
    // saved and before the query is logged, so the memory file exists and the user's log does not.
    const Case cases[] = {
        {"empty fallback list stops before logging",
         [](app::AppState& s) {
             s.Knowledge.Clear();
             s.Knowledge.AddKeyword(3, "hello");
         },
         "zzz", "*** List index out of bounds (0)", true},
        {"reaction that is not a number", [](app::AppState&) {}, "broken",
         "*** 'ten' is not a valid integer value", true},
        {"a reaction file that did not load is named as the cause",
         [](app::AppState& s) {
             s.Knowledge.Clear();
             s.Knowledge.AddKeyword(3, "hello");
             s.Knowledge.AddAnswer(1, "what?");
             s.KnowledgeNotLoaded = app::FilesNotLoaded("Reactions.PM2");
         },
         "hello", "*** No answer to ann: no reaction for group 3: Reactions.PM2 was not loaded",
         true},
        {"an answer file that did not load is named as the cause",
         [](app::AppState& s) {
             s.Knowledge.Clear();
             s.KnowledgeNotLoaded = app::FilesNotLoaded("Answers.PM2");
         },
         "zzz", "*** No answer to ann: no answer in list 1: Answers.PM2 was not loaded", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationTest::TearDown();
        ConversationTest::SetUp();
        // SetUp fills Knowledge again but leaves KnowledgeNotLoaded as the row before set it. The
        // rows that count on it being empty therefore stand before those that set it.
        c.arrange(state);
        host.memo.clear();
        host.messages.clear();
        Ask("ann", c.message);
        TypeEverything();

        // The received line and the error, nothing else; in particular no "answer waiting" line.
        ASSERT_EQ(host.memo.size(), 2u);
        EXPECT_EQ(host.memo[1], c.memoError);
        EXPECT_EQ(fs::is_regular_file(MemoryPath("ann")), c.memoryWritten);
        EXPECT_FALSE(fs::exists(LogPath("ann")));
        EXPECT_EQ(conversation.WaitingAnswers(), 0u);
        EXPECT_TRUE(host.messages.empty()) << "no answer may be sent after an error";
    }
}

// A file that cannot be written (a folder in its place, a full disk) costs its line in the file,
// never the answer; the operator hears once of each such file.
TEST_F(ConversationTest, files_that_cannot_be_written_are_told_once_each_and_answers_go_out) {
    struct Case {
        const char* name;
        std::function<void(const std::string& base, testsupport::SettingsMap&)> arrange;
        const char* message;
        const char* answer;
        std::vector<std::string> unwritable;  // relative to the base folder
    };
    // In the first row a plain file has the name of ann's folder, so the folder cannot be made and
    // both files in it fail, the memory before the log. The other rows put a folder where the file
    // should be, so that one file alone fails.
    const Case cases[] = {
        {"the user's folder blocked by a file",
         [](const std::string& base, testsupport::SettingsMap&) {
             std::ofstream(base + "ann") << "x";
         },
         "hello",
         "Hi there!",
         {"ann/memory.PM2", "ann/ann.log"}},
        {"the debug log is a folder",
         [](const std::string& base, testsupport::SettingsMap& profile) {
             fs::create_directory(base + "Debug.log");
             profile.Set(Setting::DebugMode, "TRUE");
         },
         "hello",
         "Hi there!",
         {"Debug.log"}},
        {"the log of unmatched messages is a folder",
         [](const std::string& base, testsupport::SettingsMap& profile) {
             fs::create_directory(base + "UnknownReply.log");
             profile.Set(Setting::SaveUnknownReply, "TRUE");
         },
         "zzz",
         "What do you mean?",
         {"UnknownReply.log"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationTest::TearDown();
        ConversationTest::SetUp();
        c.arrange(state.BaseDir, settings);
        host.memo.clear();
        host.messages.clear();
        // The second message runs into the same failure again and must not add a second note.
        for (int message = 0; message < 2; ++message) {
            Ask("ann", c.message);
            TypeEverything();
        }
        std::vector<std::string> expected;
        for (const std::string& file : c.unwritable) {
            const std::string path = state.BaseDir + file;
            std::string reason;
            // The reason is the system's own wording. Trying the same kind of write here gets that
            // text, so the expected note needs no fixed message.
            try {
                platform::AppendLine(path, "x");
            } catch (const platform::Error& error) {
                reason = error.what();
            }
            ASSERT_FALSE(reason.empty()) << path << " can be written";
            expected.push_back("*** Cannot write " + path + ": " + reason + " (answers go on)");
        }
        std::vector<std::string> told;
        std::copy_if(host.memo.begin(), host.memo.end(), std::back_inserter(told),
                     [](const std::string& line) { return line.rfind("*** ", 0) == 0; });
        EXPECT_EQ(told, expected);
        ASSERT_EQ(TextsTo("ann").size(), 2u);
        // A second "hello" can be answered from the repeat list, so just the first text is
        // compared; of the second it is enough that it went out.
        EXPECT_EQ(TextsTo("ann")[0], c.answer);
    }
}

// A full disk: every write fails, the answer still goes out at its time.
TEST_F(ConversationTest, a_full_disk_fails_every_write_and_the_answer_still_goes_out) {
    testsupport::ScriptedFiles files;
    // There has to be an error in store for each write tried, or a later one would succeed. This
    // exchange writes the debug log, the memory and two lines of ann's log, so twenty leave room
    // to spare.
    files.writeErrors.assign(20, ENOSPC);
    // A second handler on the fixture's state, host, settings and timers, with file calls of its
    // own. The fixture's conversation is not fed here, so the host's records belong to this one.
    app::Conversation onFullDisk{state, host, settings, clock.Timers(), files.Calls()};
    Set(Setting::DebugMode, "TRUE");
    Set(Setting::CharTime, "10");
    irc::TIdIRCUser ann;
    ann.Nick = "ann";
    onFullDisk.HandleReceivedLine(&ann, "PRIVMSG", "Parlomat :hello");
    EXPECT_TRUE(host.messages.empty());
    clock.Advance(90);
    const std::string full = std::strerror(ENOSPC);
    const auto note = [&](const std::string& path) {
        return "*** Cannot write " + path + ": " + full + " (answers go on)";
    };
    // The order shows the way of a message: debug log, memo, memory, query log, delay, sending.
    // Logging the answer fails too, but that path has been told already and adds no second note.
    EXPECT_EQ(host.memo,
              (std::vector<std::string>{note(state.BaseDir + "Debug.log"), "<ann> hello",
                                        note(MemoryPath("ann")), note(LogPath("ann")),
                                        "ann: answer waiting (0.1 s)", "-> ann: Hi there!"}));
    EXPECT_EQ(host.messages, (std::vector<Message>{{90, "ann", "Hi there!"}}));
    EXPECT_FALSE(fs::exists(MemoryPath("ann")));
}

TEST_F(ConversationTest, empty_answer_is_still_logged_and_sent_at_once) {
    Set(Setting::CharTime, "300");
    // Topic 4 leads to list 11 with its empty text: 300 ms times 0 characters is no wait. The
    // answer still takes the normal way, so an empty line is logged after the nick and an empty
    // message is sent.
    Ask("ann", "empty");
    clock.Advance(0);
    const auto log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[1]), "<Parlomat> ");
    EXPECT_EQ(host.messages, (std::vector<Message>{{0, "ann", ""}}));
}

TEST_F(ConversationTest, hostile_nick_stays_inside_base_dir) {
    Ask("../evil", "hello");
    TypeEverything();
    // BaseDir ends with a separator. The first parent_path strips just that and the second goes up
    // one folder, to where "../evil" would lead if the nick were used as a path.
    EXPECT_FALSE(fs::exists(fs::path(state.BaseDir).parent_path().parent_path() / "evil"));
    // The slash in the nick is written as %2F, which makes "..%2Fevil" one ordinary folder name.
    // Inside the log and as the target of the answer the nick stays as it was received.
    const auto log = FileLines(state.BaseDir + "..%2Fevil/..%2Fevil.log");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[0]), "<../evil> hello");
    EXPECT_EQ(TextsTo("../evil"), std::vector<std::string>{"Hi there!"});
}

TEST_F(ConversationTest, answers_given_up_are_neither_sent_nor_logged_and_are_counted_once) {
    struct Case {
        const char* name;
        std::function<void()> giveUp;
    };
    // The first answers fall due at 90 ms, so at 50 ms all three still wait. In the second row the
    // lost connection is noticed at 90 ms, and ann's other answer, due at 260, goes with the two
    // then due, so that one line tells all 3.
    const Case cases[] = {
        {"offline or the window closing",
         [this] { EXPECT_EQ(conversation.DropWaitingAnswers(), 3u); }},
        {"the connection gone when the first comes due", [this] { host.connected = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationTest::TearDown();
        ConversationTest::SetUp();
        Set(Setting::CharTime, "10");
        host.memo.clear();
        host.messages.clear();
        // SetUp does not touch the host, so the connection is put back by hand for whatever order
        // the rows are in.
        host.connected = true;
        Ask("ann", "hello");
        Ask("ann", "zzz");
        Ask("bob", "hello");
        clock.Advance(50);
        c.giveUp();
        TypeEverything();

        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(std::count(host.memo.begin(), host.memo.end(), "*** 3 answers not sent"), 1);
        EXPECT_EQ(conversation.WaitingAnswers(), 0u);
        EXPECT_EQ(FileLines(LogPath("ann")).size(), 2u) << "only the two queries";
        EXPECT_EQ(FileLines(LogPath("bob")).size(), 1u);
    }
}

TEST_F(ConversationTest, after_answers_were_given_up_the_conversation_goes_on) {
    Set(Setting::CharTime, "10");
    Ask("ann", "hello");
    conversation.DropWaitingAnswers();

    // Nothing waiting: nothing to tell.
    const auto memoLines = host.memo.size();
    // An empty drop returns 0 and adds no "0 answers not sent" line, so it can be called again
    // without filling the memo.
    EXPECT_EQ(conversation.DropWaitingAnswers(), 0u);
    EXPECT_EQ(host.memo.size(), memoLines);

    // The topic was remembered when the message arrived; the next answer goes out as usual.
    Ask("ann", "hello");
    TypeEverything();
    // The repeat answer has 29 characters, 290 ms at 10 ms each. It is timed from its own arrival,
    // so the dropped answer no longer holds a place in ann's queue.
    EXPECT_EQ(host.messages, (std::vector<Message>{{290, "ann", "We talked about that already."}}));
}

TEST_F(ConversationTest, a_failed_send_costs_that_answer_only) {
    Set(Setting::CharTime, "10");
    Ask("ann", "hello");
    Ask("ann", "zzz");
    // The first send fails at 90 ms. The second answer is still typed from that moment, 90 + 170 =
    // 260, so a failure does not move the answers behind it.
    host.failSends = 1;
    TypeEverything();
    // The first answer fails and is told; the second goes out and is told as sent.
    ASSERT_GE(host.memo.size(), 2u);
    EXPECT_EQ(host.memo[host.memo.size() - 2], "*** Broken pipe");
    EXPECT_EQ(host.memo.back(), "-> ann: What do you mean?");
    EXPECT_EQ(host.messages, (std::vector<Message>{{260, "ann", "What do you mean?"}}));
}

TEST_F(ConversationTest, join_is_obeyed_only_from_exactly_the_command_channel) {
    using Join = std::pair<std::string, std::string>;
    struct Case {
        const char* name;
        const char* commandChannel;  // nullptr: the default "#Parlo-M4T"
        const char* command;
        const char* content;
        std::vector<Join> joins;
    };
    // The channel name is compared exactly, case included, while the case of "!join" is ignored
    // for ASCII letters: "!JoIn" works, and 0xD6 is not folded to anything. The target is what
    // stands before the colon, which rules out numeric lines. An empty setting matches nothing,
    // not even an empty target.
    const Case cases[] = {
        {"channel message with key",
         nullptr,
         "PRIVMSG",
         "#Parlo-M4T :!JOIN #other key",
         {{"#other", "key"}}},
        {"notice to the channel", nullptr, "NOTICE", "#Parlo-M4T :!join #other", {{"#other", ""}}},
        {"topic change", nullptr, "TOPIC", "#Parlo-M4T :!join #other", {{"#other", ""}}},
        {"mixed case word", "#ops", "PRIVMSG", "#ops :!JoIn #x", {{"#x", ""}}},
        {"words after the key are ignored",
         nullptr,
         "PRIVMSG",
         "#Parlo-M4T :!join #a k more words",
         {{"#a", "k"}}},
        {"no channel word joins nothing", "#ops", "PRIVMSG", "#ops :!join", {}},
        {"content without colon is all words", nullptr, "PRIVMSG", "#Parlo-M4T !join", {}},
        {"channel that only begins with the name",
         nullptr,
         "PRIVMSG",
         "#Parlo-M4Tx :!join #other",
         {}},
        {"channel name in another case", nullptr, "PRIVMSG", "#parlo-m4t :!join #other", {}},
        {"empty setting obeys nobody", "", "PRIVMSG", "#any :!join #other", {}},
        {"empty setting, empty target", "", "NOTICE", " :!join #other", {}},
        {"other first word", nullptr, "PRIVMSG", "#Parlo-M4T :hello !join #other", {}},
        {"word glued to more", nullptr, "PRIVMSG", "#Parlo-M4T :!joinx #other", {}},
        {"leading blank makes an empty first word",
         nullptr,
         "PRIVMSG",
         "#Parlo-M4T : !join #other",
         {}},
        {"non-ASCII letters are not folded", nullptr, "PRIVMSG", "#Parlo-M4T :!J\xD6IN #x", {}},
        {"numeric line", nullptr, "332", "Parlomat #Parlo-M4T :!join #other", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Clear();
        // After the clearing, a null leaves the key missing, which is not the same as an empty
        // value: missing means the default channel, empty means that nobody is obeyed.
        if (c.commandChannel != nullptr) {
            Set(Setting::CommandChannel, c.commandChannel);
        }
        host.joins.clear();
        Receive("eve", c.command, c.content);
        EXPECT_EQ(host.joins, c.joins);
        EXPECT_EQ(conversation.WaitingAnswers(), 0u);
        // A line in a channel is not chat with its sender: no answer waits, and no folder for
        // memory or log is made.
        EXPECT_FALSE(fs::exists(app::UserDir(state.BaseDir, "eve")));
    }
}

TEST_F(ConversationTest, join_obeys_only_senders_in_the_command_masks) {
    using Join = std::pair<std::string, std::string>;
    struct Case {
        const char* name;
        const char* masks;
        const char* nick;
        const char* address;
        std::vector<Join> joins;
        std::vector<std::string> memo;  // after the line itself
    };
    // The masks are separated by blanks and one match is enough; "*.example" covers
    // "home.example", and the nick is compared without regard to case. An empty list lets
    // everybody command the robot.
    const Case cases[] = {
        {"no masks: anybody", "", "eve", "e@evil.example", {{"#x", ""}}, {}},
        {"sender inside",
         "ann!*@*.example eve!*@trusted",
         "ann",
         "a@home.example",
         {{"#x", ""}},
         {}},
        {"other case of the nick", "ANN!*@*", "ann", "a@h", {{"#x", ""}}, {}},
        {"sender outside",
         "ann!*@*.example",
         "eve",
         "e@evil.example",
         {},
         {"*** !join from eve!e@evil.example ignored: not in CommandMasks"}},
        {"right nick, wrong host",
         "ann!*@home.example",
         "ann",
         "a@evil.example",
         {},
         {"*** !join from ann!a@evil.example ignored: not in CommandMasks"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Clear();
        Set(Setting::CommandMasks, c.masks);
        host.joins.clear();
        host.memo.clear();
        // The settings were just cleared, so the default command channel is in force and the mask
        // is what decides.
        Receive(c.nick, "PRIVMSG", "#Parlo-M4T :!join #x", c.address);
        EXPECT_EQ(host.joins, c.joins);
        // The received line is shown before it is acted on, so a refusal stands under the line it
        // refers to.
        std::vector<std::string> memo{"<" + std::string(c.nick) + ":#Parlo-M4T> !join #x"};
        memo.insert(memo.end(), c.memo.begin(), c.memo.end());
        EXPECT_EQ(host.memo, memo);
    }
}

TEST_F(ConversationTest, a_line_that_is_no_command_says_nothing_about_masks) {
    // The mask is looked at after the line has proved to be a command in the command channel.
    // Otherwise ordinary talk by others would fill the memo with refusals.
    Set(Setting::CommandMasks, "ann");
    Receive("eve", "PRIVMSG", "#Parlo-M4T :hello all");
    Receive("eve", "PRIVMSG", "#other :!join #x");
    EXPECT_EQ(host.memo,
              (std::vector<std::string>{"<eve:#Parlo-M4T> hello all", "<eve:#other> !join #x"}));
}

TEST_F(ConversationTest, join_in_private_is_answered_and_nothing_joined) {
    // In private "!join" is a text like any other. It matches no keyword, so it gets the fallback
    // answer, and the log of unmatched messages takes the bare text, without time or nick.
    Ask("eve", "!join #other key");
    TypeEverything();
    const auto log = FileLines(LogPath("eve"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(WithoutTime(log[0]), "<eve> !join #other key");
    EXPECT_EQ(WithoutTime(log[1]), "<Parlomat> What do you mean?");
    EXPECT_TRUE(host.joins.empty());
    EXPECT_EQ(TextsTo("eve"), std::vector<std::string>{"What do you mean?"});
    EXPECT_EQ(FileLines(state.BaseDir + "UnknownReply.log"),
              std::vector<std::string>{"!join #other key"});
}

namespace {

// The handler's sends through a real client connected to a scripted server, so that the lines on
// the wire can be compared byte for byte.
class ClientHost : public app::ConversationHost {
  public:
    // The client is held by reference and has to outlive this host.
    explicit ClientHost(irc::TIdIRC& client) : client_(client) {}
    void AppendMemoLine(const std::string& line) override { memo.push_back(line); }
    bool IsConnected() const override { return client_.IsConnected(); }
    void SendPrivMsg(const std::string& target, const std::string& text,
                     const std::string& lane) override {
        client_.SendPrivMsg(target, text, lane);
    }
    std::size_t DropQueuedLines(const std::string& lane) override {
        // Unlike the recording host, this one passes on the client's own count of dropped lines.
        return client_.DropQueuedLinesOf(lane);
    }
    void JoinChannel(const std::string& channel, const std::string& key) override {
        client_.JoinChannel(channel, key);
    }
    std::string ChannelPrefixes() const override { return client_.ChannelPrefixes(); }
    std::vector<std::string> memo;

  private:
    irc::TIdIRC& client_;
};

// Holds a second handler beside the inherited conversation. Both share state, settings, clock and
// folder; the tests on this fixture feed just the one that writes to the wire.
class ConversationWireTest : public ConversationTest {
  protected:
    void SetUp() override {
        ConversationTest::SetUp();
        scripted.Connect();
        // Counted right after connecting, before the handler can send, so this is where its own
        // lines begin.
        registration = scripted.Server().Written().size();
    }
    void ReceiveOnWire(const std::string& nick, const std::string& command,
                       const std::string& content) {
        irc::TIdIRCUser user;
        user.Nick = nick;
        wire.HandleReceivedLine(&user, command, content);
    }
    // What the handler sent, registration left out.
    std::vector<std::string> Sent() const {
        // The connection is looked up on each call because a test may connect again. The count
        // from SetUp then still applies, as long as a new connection registers with the same
        // number of lines.
        const auto all = scripted.network.Last()->Written();
        return {all.begin() + static_cast<std::ptrdiff_t>(registration), all.end()};
    }

    // The client comes before the host that refers to it, and the host before the handler that
    // uses it; on destruction the handler goes first.
    testsupport::ScriptedClient scripted;
    ClientHost wireHost{scripted.client};
    app::Conversation wire{state, wireHost, settings, clock.Timers()};
    std::size_t registration = 0;
};

}  // namespace

TEST_F(ConversationWireTest, mirrors_go_to_the_command_channel_around_the_delay_then_the_answer) {
    Set(Setting::PasteQuerys, "TRUE");
    Set(Setting::CommandChannel, "#ops");
    Set(Setting::CharTime, "5");
    ReceiveOnWire("ann", "PRIVMSG", "Parlomat :hello");

    const std::string queryMirror = "PRIVMSG #ops :" + app::QueryMirror("ann", "hello");
    EXPECT_EQ(Sent(), std::vector<std::string>{queryMirror});
    // Nine characters at 5 ms are due at 45 ms, so at 44 the query mirror must still be alone on
    // the wire. The memo gives 45 ms as 0.0 s, since it shows one decimal.
    clock.Advance(44);
    EXPECT_EQ(Sent(), std::vector<std::string>{queryMirror});
    clock.Advance(1);
    // The mirror goes out just ahead of the answer it repeats, both in the same step of the clock.
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          queryMirror,
                          "PRIVMSG #ops :" + app::AnswerMirror("ann", "Hi there!"),
                          "PRIVMSG ann :Hi there!",
                      }));
    EXPECT_EQ(OpenHandlesTo(LogPath("ann")), 0);
    EXPECT_EQ(wireHost.memo, (std::vector<std::string>{"<ann> hello", "ann: answer waiting (0.0 s)",
                                                       "-> ann: Hi there!"}));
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one connection and its list of lines grows, so each row looks at what was
        // added since.
        const std::size_t before = Sent().size();
        ReceiveOnWire("eve", "PRIVMSG", c.content);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back(), c.sent);
    }
}

TEST_F(ConversationWireTest, join_sends_channel_names_of_the_servers_prefixes_only) {
    scripted.Server().FeedLine(":srv 005 Parlomat CHANTYPES=#! :are supported");
    // The client learns the prefixes when it reads the line, which takes pumping. Without the wait
    // the rows could run against the prefixes it had before.
    ASSERT_TRUE(scripted.PumpUntil([&] { return scripted.client.ChannelPrefixes() == "#!"; }));
    struct Case {
        const char* name;
        const char* command;
        std::vector<std::string> sent;
        const char* memo;  // nullptr: none
    };
    // "0" is refused because IRC servers take JOIN 0 as leaving all channels. Names are checked
    // against this server's "#!", so "&local" fails here. A list of seven is refused as a whole,
    // not cut down to five, and keys belong to channels by position: "#a,!b ka,kb" becomes two
    // separate JOIN lines.
    const Case cases[] = {
        {"part-all zero", "!join 0", {}, "*** !join ignored: \"0\" would part every channel"},
        {"word without a prefix",
         "!join other",
         {},
         "*** !join ignored: \"other\" is no channel name (it must begin with one of \"#!\")"},
        {"prefix this server does not have",
         "!join &local",
         {},
         "*** !join ignored: \"&local\" is no channel name (it must begin with one of \"#!\")"},
        {"no channel word", "!join", {}, "*** !join ignored: no channel named"},
        {"comma list of seven",
         "!join #1,#2,#3,#4,#5,#6,#7",
         {},
         "*** !join ignored: 7 channels, at most 5 in one !join"},
        {"comma list with keys", "!join #a,!b ka,kb", {"JOIN #a ka", "JOIN !b kb"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = Sent().size();
        wireHost.memo.clear();
        ReceiveOnWire("eve", "PRIVMSG", std::string("#Parlo-M4T :") + c.command);
        const auto all = Sent();
        // A refused command must put nothing on the wire, so the added lines are compared whole
        // and not just the last one.
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            c.sent);
        std::vector<std::string> memo{std::string("<eve:#Parlo-M4T> ") + c.command};
        if (c.memo != nullptr)
            memo.emplace_back(c.memo);
        EXPECT_EQ(wireHost.memo, memo);
    }
}

TEST_F(ConversationWireTest, failing_send_ends_that_answer_with_the_log_closed) {
    struct Case {
        const char* name;
        bool paste;
        int failAtSend;  // index of the handler's first send that fails
        std::size_t logLines;
        std::size_t waiting;  // answers waiting right after the message
    };
    // Sends count from 0: with mirrors on, 0 is the query mirror and 1 the answer mirror. A
    // failing query mirror ends the message before an answer is queued, so one log line and
    // nothing waiting. The answer is logged before its mirror and itself are sent, so the other
    // two rows have both log lines although the send failed.
    const Case cases[] = {
        {"answer fails", false, 0, 2, 1},
        {"query mirror fails", true, 0, 1, 0},
        {"answer mirror fails", true, 1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without a log, so the expected line counts are those of this row alone.
        fs::remove_all(app::UserDir(state.BaseDir, "ann"));
        Set(Setting::PasteQuerys, c.paste ? "TRUE" : "FALSE");
        // The script counts writes from the start of the connection, so the registration lines are
        // added to reach the handler's own sends.
        scripted.network.script.failWriteAt = static_cast<int>(registration) + c.failAtSend;
        scripted.Connect();  // a fresh connection with the new script
        wireHost.memo.clear();
        ReceiveOnWire("ann", "PRIVMSG", "Parlomat :hello");
        EXPECT_EQ(wire.WaitingAnswers(), c.waiting);
        TypeEverything();

        // The message, the answer waiting when it got that far, and the failure.
        ASSERT_EQ(wireHost.memo.size(), 1 + c.waiting + 1);
        EXPECT_EQ(wireHost.memo.front(), "<ann> hello");
        EXPECT_EQ(wireHost.memo.back().rfind("*** ", 0), 0u) << wireHost.memo.back();
        EXPECT_EQ(FileLines(LogPath("ann")).size(), c.logLines);
        EXPECT_EQ(OpenHandlesTo(LogPath("ann")), 0) << "the log was left open";
    }
}

TEST_F(ConversationWireTest, server_closing_during_the_delay_drops_the_answer_unsaid) {
    Set(Setting::PasteQuerys, "TRUE");
    Set(Setting::CharTime, "1");
    ReceiveOnWire("ann", "PRIVMSG", "Parlomat :hello");
    scripted.Server().ServerClose();
    // The client notices the closing while it is pumped. Until then it would still pass for
    // connected, and the handler would try to send.
    ASSERT_TRUE(scripted.PumpUntil([&] { return !scripted.client.IsConnected(); }));
    TypeEverything();

    const auto log = FileLines(LogPath("ann"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(WithoutTime(log[0]), "<ann> hello");
    // The query mirror went out; neither the answer mirror nor the answer was tried.
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(wireHost.memo, (std::vector<std::string>{"<ann> hello", "ann: answer waiting (0.0 s)",
                                                       "*** 1 answer not sent"}));
    EXPECT_EQ(OpenHandlesTo(LogPath("ann")), 0);
}

TEST_F(ConversationTest, a_flooder_is_ignored_for_a_while_and_the_others_are_answered_meanwhile) {
    Set(Setting::CharTime, "100");
    Ask("bob", "hello");
    for (int n = 1; n <= 6; ++n) {
        // The clock stands still, so all six messages fall into one 10 s window. The 1.7 s told
        // for each is the typing time of that answer, 17 characters at 100 ms, without the wait
        // behind the earlier ones.
        Ask("eve", "flood " + std::to_string(n));
    }
    // Three answers wait for eve; the fourth and fifth message find them waiting; the sixth
    // makes eve a flooder, and her waiting answers are dropped, also from the send queue.
    EXPECT_EQ(host.memo, (std::vector<std::string>{
                             "<bob> hello",
                             "bob: answer waiting (0.9 s)",
                             "<eve> flood 1",
                             "eve: answer waiting (1.7 s)",
                             "<eve> flood 2",
                             "eve: answer waiting (1.7 s)",
                             "<eve> flood 3",
                             "eve: answer waiting (1.7 s)",
                             "<eve> flood 4",
                             "*** 1 message from eve dropped: 3 answers still wait",
                             "<eve> flood 5",
                             "<eve> flood 6",
                             "*** eve sent more than 5 messages in 10 s: ignored for 60 s",
                         }));
    // Bob's lane is not touched: the queue is emptied for the flooder alone, and bob's answer goes
    // on waiting.
    EXPECT_EQ(host.droppedLanes, std::vector<std::string>{"eve"});
    EXPECT_EQ(conversation.WaitingAnswers(), 1u);
    EXPECT_EQ(conversation.Ignored().ReasonNow("eve"), app::IgnoreReason::Flood);

    // While ignored, nothing she sends is answered, logged or remembered.
    clock.Advance(1000);
    Ask("eve", "hello");
    // 1000 + 58999 is 59999, the last millisecond of the 60 s, and the message is still not heard.
    // The 5000 ms after it end the ignoring.
    clock.Advance(58999);
    Ask("eve", "hello");
    clock.Advance(5000);
    EXPECT_EQ(TextsTo("bob"), std::vector<std::string>{"Hi there!"});
    EXPECT_TRUE(TextsTo("eve").empty());
    EXPECT_EQ(FileLines(LogPath("eve")).size(), 3u) << "only the three messages taken before";
    // Each line of the memory file is 3 bytes, so topic 3 begins at byte 2 × 3 = 6.
    EXPECT_EQ(ReadBytes(MemoryPath("eve")).substr(2 * 3, 3), "0\r\n") << "hello not remembered";
    // The fifth message is told in the minute's line for eve, when the minute is over.
    EXPECT_EQ(host.memo.back(), "*** 1 message from eve dropped: 3 answers still wait");

    // The ignoring has run out: eve is answered again.
    EXPECT_FALSE(conversation.Ignored().IgnoredNow("eve"));
    // The same word as while ignored now gets the first answer and not the repeat, which shows
    // again that nothing was remembered in between.
    Ask("eve", "hello");
    TypeEverything();
    EXPECT_EQ(TextsTo("eve"), std::vector<std::string>{"Hi there!"});
}

TEST_F(ConversationTest, a_peer_that_answers_every_answer_at_once_is_taken_for_a_robot) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> replyAfterMs;  // after each answer, the peer's next message
        // The opening "hello" and each reply get one answer, 1 + 6 = 7. In the robot row the fifth
        // quick reply starts the ignoring and gets none, so 1 + 4 = 5.
        std::size_t answered;                     // answers the peer got in all
        bool robot;
    };
    // In the second row the messages come at 0, 1100, 3000, 4900, 6800 and 8700 ms. The last is
    // the fifth quick reply and also a sixth message within 10 s; the reason given must be Robot,
    // not Flood. In the first row the slow reply breaks the run of four, and it comes 10000 ms
    // after the first message, so the flood limit stays out of play.
    const Case cases[] = {
        {"four quick replies then a slow one", {200, 200, 200, 200, 1500, 200}, 7, false},
        {"five quick replies", {200, 200, 200, 200, 200, 200}, 5, true},
        {"a person who reads first", {2500, 3000, 1800, 4000, 2200, 2600}, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        host.messages.clear();
        host.memo.clear();
        Set(Setting::CharTime, "100");
        Ask("bot2", "hello");
        for (const std::uint32_t after : c.replyAfterMs) {
            // To the moment the answer goes out (if one is due), then the peer's time.
            const std::size_t before = host.messages.size();
            // Steps of 1 ms stop right at the moment an answer goes out, so the reply time that
            // follows is exact. When the peer is ignored nothing comes, and the loop uses up its
            // full 5000 ms.
            for (int ms = 0; ms < 5000 && host.messages.size() == before; ++ms)
                clock.Advance(1);
            clock.Advance(after);
            Ask("bot2", "zzz");
        }
        EXPECT_EQ(conversation.Ignored().ReasonNow("bot2") == app::IgnoreReason::Robot, c.robot);
        // Ten minutes from the fifth quick reply, one round ago.
        EXPECT_EQ(conversation.Ignored().RemainingMs("bot2") == 600000u - 5200u, c.robot);
        TypeEverything();
        EXPECT_EQ(TextsTo("bot2").size(), c.answered);
        const std::string line =
            "*** bot2 answers faster than anyone types: taken for a robot, ignored for 10 min";
        EXPECT_EQ(std::count(host.memo.begin(), host.memo.end(), line), c.robot ? 1 : 0);
        // The list of ignored users belongs to the conversation, which SetUp does not renew, so
        // the row cleans up after itself.
        conversation.StopIgnoring("bot2");
    }
}

TEST_F(ConversationTest, a_users_answer_and_mirrors_wait_in_that_users_lane) {
    Set(Setting::PasteQuerys, "TRUE");
    Set(Setting::CommandChannel, "#ops");
    // CharTime is 0, so both answers fall due together and go out in the order the questions came.
    // Both query mirrors go out before them, on arrival.
    Ask("ann", "hello");
    Ask("bob", "hi");
    TypeEverything();
    ASSERT_EQ(host.messages.size(), 6u);
    std::vector<std::string> lanes;
    // Target and lane are joined to show that they differ for mirrors: the line goes to "#ops" but
    // waits in the lane of the user it is about, so dropping that user's lane takes the mirrors
    // along.
    for (std::size_t i = 0; i < host.messages.size(); ++i)
        lanes.push_back(host.messages[i].target + "/" + host.lanes[i]);
    EXPECT_EQ(lanes, (std::vector<std::string>{"#ops/ann", "#ops/bob", "#ops/ann", "ann/ann",
                                               "#ops/bob", "bob/bob"}));
}

TEST_F(ConversationTest, a_bad_flood_limit_means_its_default_with_one_memo_line) {
    Set(Setting::FloodMessages, "many");
    // The first pass sends six messages, each in a window of its own, so the bad setting is told
    // once and nobody is a flooder.
    for (int n = 1; n <= 6; ++n) {
        clock.Advance(1);
        Ask("eve", "hello");
        TypeEverything();
    }
    const std::vector<std::string> notes = {
        "*** Protection/FloodMessages: 'many' is not a whole number of 0 or more; 5 is used",
        "*** eve sent more than 5 messages in 10 s: ignored for 60 s"};
    std::vector<std::string> starred;
    std::copy_if(host.memo.begin(), host.memo.end(), std::back_inserter(starred),
                 [](const std::string& line) { return line.rfind("***", 0) == 0; });
    EXPECT_EQ(starred, std::vector<std::string>{notes[0]}) << "TypeEverything lets the window pass";

    // Within the window the default counts.
    host.memo.clear();
    // Now the clock stands still and all six messages count together, so the sixth goes over the
    // default of 5.
    for (int n = 1; n <= 6; ++n)
        Ask("eve", "hello");
    starred.clear();
    std::copy_if(host.memo.begin(), host.memo.end(), std::back_inserter(starred),
                 [](const std::string& line) { return line.rfind("***", 0) == 0; });
    // Messages past the third also bring a starred line about dropped messages, so the last line
    // is checked and not the whole list.
    EXPECT_EQ(starred.back(), notes[1]);
    EXPECT_EQ(std::count(starred.begin(), starred.end(), notes[0]), 0) << "told once only";
}
