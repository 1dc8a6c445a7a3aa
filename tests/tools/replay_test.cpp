// Replaying logged conversations against an edited base: the logged answer tells the topic that
// answered then (placeholders and joined answers included), and an edit reports exactly the
// messages it moves, newly understands or no longer understands.
#include "tools/replay.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/userfiles.h"
#include "tests/support/childprocess.h"
#include "tests/support/tempfolder.h"
#include "tools/answerorigin.h"

namespace {

using testsupport::TempFolder;
using testsupport::WriteBytes;

// Checks the replay of logged conversations from its small parts up to the finished program. The
// first tests cover answer matching, the pairing of messages with answers and the escaping of
// nicks for folder names. The later ones share a fixture whose base folder holds the logs of ann
// and b/ob: a test writes an edited knowledge base beside it, runs the replay over those logs and
// compares the report text and the exit status. The counts in the expected reports come from the
// seven messages in the two log constants, so a change to those logs shifts the totals and
// percentages.
TEST(AnswerOrigin, placeholders_stand_for_any_text) {
    struct Case {
        const char* name;
        const char* answer;
        const char* answerTemplate;
        bool matches;
    };
    // A known placeholder may stand for no text at all, and one left unfilled in the answer
    // matches itself. The fixed text around it may not share characters: in "ab[NAME]b" the
    // leading "ab" uses up the whole answer "ab", so nothing is left for the final "b". [HEIGHT]
    // is plain text here and matches because both sides spell it alike.
    const Case cases[] = {
        {"empty", "", "", true},
        {"plain equal", "Fine.", "Fine.", true},
        {"plain differs", "Fine!", "Fine.", false},
        {"filled placeholder", "I am 18 years old.", "I am [AGE] years old.", true},
        {"empty value", "I am  years old.", "I am [AGE] years old.", true},
        {"two placeholders", "Mia from Bonn, 18", "[NAME] from [LOCATION], [AGE]", true},
        {"prefix missing", "Mia from Bonn", "Hi [NAME]", false},
        {"suffix overlaps prefix", "ab", "ab[NAME]b", false},
        {"second piece absent", "Mia, 18", "[NAME] from [LOCATION], [AGE]", false},
        {"unfilled second occurrence", "Mia and [NAME]", "[NAME] and [NAME]", true},
        {"not a placeholder", "I am [HEIGHT]", "I am [HEIGHT]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tools::MatchesWithPlaceholders(c.answer, c.answerTemplate), c.matches);
    }
}

TEST(ReplayLog, answers_pair_with_the_oldest_waiting_message_and_other_lines_pass) {
    const std::vector<std::string> lines = {
        "[10:00:00] <ann> hello",      "[10:00:01] <Robo> Hi!",
        "a line of something else",    "[10:00:02] <ann> how old are you",
        "[10:00:02] <ann> > and you?", "[10:00:05] <Robo> I am 18.",
        "[10:00:09] <Robo> Fine.",     "[10:00:10] <anna> not ann's",
        "[10:00:11] <ann> bye",
    };
    const std::vector<tools::LoggedMessage> messages = tools::ReadConversation(lines, "ann");
    // Stops the test on a wrong count, because the loop below runs to the size of messages and
    // would read past the four expected rows.
    ASSERT_EQ(messages.size(), 4u);
    struct Expected {
        // Counted from 1 over the whole log, foreign lines and answers included, which is why
        // "bye" is 9.
        int line;
        const char* text;
        const char* answer;  // nullptr: none logged
    };
    const Expected expected[] = {{1, "hello", "Hi!"},
                                 {4, "how old are you", "I am 18."},
                                 {5, "> and you?", "Fine."},
                                 {9, "bye", nullptr}};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(messages[i].text);
        EXPECT_EQ(messages[i].line, expected[i].line);
        EXPECT_EQ(messages[i].text, expected[i].text);
        EXPECT_EQ(messages[i].answer.has_value(), expected[i].answer != nullptr);
        // A missing answer has already been compared above; both sides are tested here so that
        // neither an empty optional nor a null pointer is read.
        if (messages[i].answer && expected[i].answer) {
            EXPECT_EQ(*messages[i].answer, expected[i].answer);
        }
    }
}

TEST(ReplayLog, folder_names_turn_back_into_the_nicks_they_escape) {
    // Beside ordinary nicks these are the awkward ones for a folder name: a slash, the empty nick,
    // the two dot names, control characters, and the percent sign, which the escaping itself uses
    // (b/ob becomes b%2Fob).
    for (const char* nick : {"ann", "b/ob", "%", "", ".", "..", "x\\y", "50%off", "\x01tab\t"}) {
        SCOPED_TRACE(nick);
        EXPECT_EQ(app::UnescapeNick(app::EscapeNick(nick)), nick);
    }
}

// The base the conversations were held with. Topic 6 answers by joining two lists, and its
// answers and topic 3's hold placeholders that the log shows filled in.
const char* const kKeywords =
    "3 greeting = hello;hi\r\n"
    "4 how are you = how*are*you\r\n"
    "6 how old = old;age\r\n";
const char* const kAnswers =
    "1 = Sorry?\r\n"
    "2 = Said that.\r\n"
    "10 = Hi, I am [NAME]!\r\n"
    "11 = Fine.\r\n"
    "12 = I am [AGE].;Guess!\r\n"
    "13 = And you?\r\n"
    "14 = Sunny here.\r\n";
const char* const kReactions =
    "3 = 10\r\n"
    "4 = 11\r\n"
    "6 = 12+13;12\r\n";

// "how old are you" reached topics 4 and 6 alike then; the robot drew 6.
const char* const kAnnLog =
    "[10:00:00] <ann> hello\r\n"
    "[10:00:01] <Robo> Hi, I am Mia!\r\n"
    "[10:00:02] <ann> how old are you\r\n"
    "[10:00:04] <Robo> I am 18. And you?\r\n"
    "[10:00:06] <ann> how are you\r\n"
    "[10:00:07] <Robo> Fine.\r\n"
    "[10:00:08] <ann> nice weather\r\n"
    "[10:00:09] <Robo> Sorry?\r\n"
    "[10:00:10] <ann> hello\r\n"
    "[10:00:11] <Robo> Said that.\r\n";
// The last message has no answer, so there is no earlier topic to compare with; it is the "1 not
// compared" of the reports.
const char* const kBobLog =
    "[11:00:00] <b/ob> old\r\n"
    "[11:00:01] <Robo> Guess!\r\n"
    "[11:00:02] <b/ob> is this thing on\r\n";

// What one replay returned and wrote. The status is 1 when failOnChange is set and a message
// changed, and 0 for the other runs made through Replay.
struct ReplayRun {
    int status;
    std::string out;
    std::string err;
};

// Writes the three knowledge files anew and runs the replay in this process, with string streams
// in place of the console. Because the whole base is written for each call, one test can run
// several edits in the same folder without mixing them.
ReplayRun Replay(const TempFolder& folder, const char* keywords, const char* answers,
                 const char* reactions, bool failOnChange = false) {
    WriteBytes(folder / "kb/KeyWords.PM2", keywords);
    WriteBytes(folder / "kb/Answers.PM2", answers);
    WriteBytes(folder / "kb/Reactions.PM2", reactions);
    tools::ReplayOptions options;
    options.baseDir = folder / "base";
    options.knowledgeDir = folder / "kb";
    options.failOnChange = failOnChange;
    std::ostringstream out;
    std::ostringstream err;
    const int status = tools::RunReplay(options, out, err);
    return {status, out.str(), err.str()};
}

// Lays out a base folder as the replay expects it: a folder per user, named by the escaped nick,
// with a log of the same name inside. The knowledge files are left to the tests, since they differ
// from case to case.
class ReplayFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(folder / "kb");
        std::filesystem::create_directories(folder / "base/ann");
        std::filesystem::create_directories(folder / "base/b%2Fob");
        // A folder without a log must not count as a user: the reports still say 2 users.
        std::filesystem::create_directories(folder / "base/PROFILES");
        WriteBytes(folder / "base/ann/ann.log", kAnnLog);
        WriteBytes(folder / "base/b%2Fob/b%2Fob.log", kBobLog);
        // This file lies beside the user folders and repeats a message from ann's log. Replaying
        // it as well would raise the total above 7.
        WriteBytes(folder / "base/UnknownReply.log", "nice weather\r\n");
    }
    // Ends in a slash so that the expected report lines can append the log's relative path
    // directly.
    std::string Base() const { return folder / "base/"; }

    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    TempFolder folder;
};

TEST_F(ReplayFixture, the_unedited_base_changes_nothing_and_placeholders_are_recognised) {
    // Run with failOnChange set, so status 0 also shows that a message without a comparison does
    // not count as a change.
    const ReplayRun run = Replay(folder, kKeywords, kAnswers, kReactions, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Five messages of ann and two of b/ob make 7, less the unanswered one makes 6. "how old are
    // you" still fits topics 4 and 6 alike; as the logged topic 6 is among them, it counts as
    // unchanged.
    EXPECT_EQ(run.out,
              "replayed 7 messages of 2 users: 0 topic changed, 0 newly understood, 0 no longer "
              "understood, 1 not compared (no answer logged, or its text is in no answer list); "
              "unchanged: 6 of 6 (100%)\n");
}

TEST_F(ReplayFixture, each_edit_reports_exactly_the_messages_it_affects) {
    struct Case {
        const char* name;
        const char* keywords;
        const char* answers;
        const char* reactions;
        // A string, unlike its neighbours, because the paths in it depend on the temporary folder
        // and are joined at run time.
        std::string report;
    };
    // Percentages are cut, not rounded: 4 of 6 gives 66. In the third case the two hellos differ,
    // since "Said that." tells that the topic was an old one but not which. In the last case the
    // logged answers are looked up in the edited lists: only "Fine." and "Said that." are still
    // found, so 5 of the 7 messages drop out of the comparison.
    const Case cases[] = {
        {"a pattern moves to another topic",
         "3 greeting = hello;hi\r\n4 how are you = how*are*you;old\r\n6 how old = age\r\n",
         kAnswers, kReactions,
         "topic changed (2):\n"
         "  " +
             Base() +
             "ann/ann.log:3: ann: \"how old are you\": then 6 (how old), now 4 (how "
             "are you)\n"
             "  " +
             Base() +
             "b%2Fob/b%2Fob.log:1: b/ob: \"old\": then 6 (how old), now 4 (how are "
             "you)\n"
             "replayed 7 messages of 2 users: 2 topic changed, 0 newly understood, 0 no longer "
             "understood, 1 not compared (no answer logged, or its text is in no answer list); "
             "unchanged: 4 of 6 (66%)\n"},
        {"a pattern is added",
         "3 greeting = hello;hi\r\n4 how are you = how*are*you\r\n6 how old = old;age\r\n"
         "7 weather = weather\r\n",
         kAnswers, "3 = 10\r\n4 = 11\r\n6 = 12+13;12\r\n7 = 14\r\n",
         "newly understood (1):\n"
         "  " +
             Base() +
             "ann/ann.log:7: ann: \"nice weather\": now 7 (weather)\n"
             "replayed 7 messages of 2 users: 0 topic changed, 1 newly understood, 0 no longer "
             "understood, 1 not compared (no answer logged, or its text is in no answer list); "
             "unchanged: 5 of 6 (83%)\n"},
        {"a pattern is removed",
         "3 greeting = hi\r\n4 how are you = how*are*you\r\n6 how old = old;age\r\n", kAnswers,
         kReactions,
         "no longer understood (2):\n"
         "  " +
             Base() +
             "ann/ann.log:1: ann: \"hello\": then 3 (greeting)\n"
             "  " +
             Base() +
             "ann/ann.log:9: ann: \"hello\": then a topic talked about before\n"
             "replayed 7 messages of 2 users: 0 topic changed, 0 newly understood, 2 no longer "
             "understood, 1 not compared (no answer logged, or its text is in no answer list); "
             "unchanged: 4 of 6 (66%)\n"},
        {"answers rewritten", kKeywords,
         "1 = Pardon?\r\n2 = Said that.\r\n10 = Hello!\r\n11 = Fine.\r\n12 = I'm [AGE].\r\n13 = "
         "You?\r\n",
         kReactions,
         "replayed 7 messages of 2 users: 0 topic changed, 0 newly understood, 0 no longer "
         "understood, 5 not compared (no answer logged, or its text is in no answer list); "
         "unchanged: 2 of 2 (100%)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplayRun run = Replay(folder, c.keywords, c.answers, c.reactions);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.report);
        // The same edit once more with failOnChange set. A report without changes begins with its
        // summary line, while changes put their sections before it, so the first word tells which
        // status to expect.
        EXPECT_EQ(Replay(folder, c.keywords, c.answers, c.reactions, true).status,
                  c.report.starts_with("replayed") ? 0 : 1);
    }
}

TEST_F(ReplayFixture, the_program_replays_against_the_base_in_the_current_folder) {
    // The first edit of the test above, with "old" moved to topic 4, so two messages change topic.
    WriteBytes(folder / "kb/KeyWords.PM2",
               "3 greeting = hello;hi\r\n4 how are you = how*are*you;old\r\n6 how old = age\r\n");
    WriteBytes(folder / "kb/Answers.PM2", kAnswers);
    WriteBytes(folder / "kb/Reactions.PM2", kReactions);
    // The knowledge base is taken from the current folder, here kb, while the option names the
    // folder with the logs.
    const auto changed = testsupport::RunProgram(
        PARLO_CHAT_PROGRAM, {"--replay", Base(), "--fail-on-change"}, folder / "kb");
    EXPECT_EQ(changed.exitStatus, 1) << changed.err;
    EXPECT_TRUE(changed.out.starts_with("topic changed (2):\n")) << changed.out;
    const auto reported =
        testsupport::RunProgram(PARLO_CHAT_PROGRAM, {"--replay", Base()}, folder / "kb");
    EXPECT_EQ(reported.exitStatus, 0);
    // The flag alters the exit status alone; the report stays the same.
    EXPECT_EQ(reported.out, changed.out);
    // Nothing is written into the folder replayed.
    EXPECT_FALSE(std::filesystem::exists(folder / "base/ann/memory.PM2"));

    // Status 2 keeps a run that could not start apart from status 1, which means that messages
    // changed. The flag without a replay, below, ends the same way.
    const auto missing =
        testsupport::RunProgram(PARLO_CHAT_PROGRAM, {"--replay", folder / "none"}, folder / "kb");
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.err, "parlom4t-chat: no folder " + (folder / "none") + "\n");
    EXPECT_EQ(
        testsupport::RunProgram(PARLO_CHAT_PROGRAM, {"--fail-on-change"}, folder / "kb").exitStatus,
        2);
}

}  // namespace
