// Choosing answers from the example knowledge base with fixed draws.
#include "app/replychoice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "profiles/profilefile.h"
#include "tests/engine/enginetesting.h"
#include "tests/support/tempfolder.h"

namespace {

using enginetesting::ScriptedRandom;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// Each line gives a group number and its patterns, parted by semicolons. A star lets other text
// stand between the words, so "good*morning" also fits "Good morning!". The order of groups and
// patterns matters to the tests, because candidates are listed in it.
const char* const kKeywords =
    "KeyWords: greeting and age topics\r\n3 = hello;hi;good*morning\r\n4 = "
    "how*old*are*you;your*age\r\n";
// List 1 has two answers and list 2 has one, so the range asked of the random source reveals which
// of the two was used.
const char* const kAnswers =
    "Answers: list 1 for no match, list 2 for repeats\r\n"
    "1 = I don't understand.;What do you mean?\r\n2 = We talked about that already.\r\n"
    "10 = Hello!;Hi there!\r\n11 = I am [AGE] years old.\r\n12 = And how old are you?\r\n";
// Semicolons part the alternatives of a group, and a plus joins several lists into one answer.
// Group 4 therefore has two alternatives: list 11 alone, or list 11 followed by list 12.
const char* const kReactions = "Reactions: topic -> answer lists\r\n3 = 10\r\n4 = 11;11+12\r\n";

// Each test starts with its own folder, the example knowledge base loaded, and no profile file.
// Cases inside one test share all of this, so they must clear the flags or remove files themselves
// where an earlier case would disturb them.
class ChooseReplyTest : public ::testing::Test {
  protected:
    void SetUp() override { Load(kKeywords, kAnswers, kReactions); }

    // Tests call this again to replace the tables from SetUp. They rely on the second load
    // dropping the old content: a list missing from the new text has to be empty afterwards.
    void Load(const char* keywords, const char* answers, const char* reactions) {
        WriteBytes(folder / "KeyWords.PM2", keywords);
        WriteBytes(folder / "Answers.PM2", answers);
        WriteBytes(folder / "Reactions.PM2", reactions);
        engine::LoadKnowledgeBase(knowledge, folder.Path());
    }

    // The profile object is built once with its path, while the file behind it is written,
    // replaced or removed between cases. The tests rely on the next reply using the file as it is
    // then.
    void WriteProfile(const std::string& text) { WriteBytes(profile.Path(), text); }

    std::string Reply(const std::string& message, ScriptedRandom& random) {
        return app::ChooseReply(message, knowledge, flags, profile, folder.Path(), random);
    }

    std::string LogPath() const { return folder / "UnknownReply.log"; }

    // The numbers of the groups whose flag is set.
    std::set<int> SetFlags() const {
        // Groups count from 1, so index 0 is not read and kCount itself is included.
        std::set<int> set;
        for (int g = 1; g <= engine::UsedFlags::kCount; ++g)
            if (flags[g])
                set.insert(g);
        return set;
    }

    // Must stay before the profile, whose initializer takes its path from this folder; members are
    // initialized in the order of their declaration.
    TempFolder folder;
    engine::KnowledgeBase knowledge;
    engine::UsedFlags flags;
    profiles::Profile profile{folder / "bot.ini"};
};

// Fixes the order of the draws for a first reaction: one among the candidates, one among the
// alternatives of the chosen group, then one for each list of that alternative. The recorded
// ranges prove that no draw is skipped, even where there is a single choice.
TEST_F(ChooseReplyTest, answers_a_first_topic_from_its_reaction_and_sets_its_flag) {
    struct Case {
        const char* name;
        const char* message;
        std::vector<int> draws;
        const char* expected;
        std::vector<int> asked;  // candidates, alternatives, answers, ...
        std::set<int> flagsAfter;
    };
    // The composite case traced: one candidate, then index 1 of 2 alternatives picks "11+12", then
    // one draw from each of these one-answer lists, so the ranges are 1, 2, 1, 1. For "hi, your
    // age?" the candidates are groups 3 and 4, and index 1 picks group 4. With no profile file,
    // [AGE] becomes 18.
    const Case cases[] = {
        {"first answer of list 10", "hello there", {0, 0, 0}, "Hello!", {1, 1, 2}, {3}},
        {"second answer of list 10", "hello there", {0, 0, 1}, "Hi there!", {1, 1, 2}, {3}},
        {"a pattern of two words", "Good morning!", {0, 0, 1}, "Hi there!", {1, 1, 2}, {3}},
        {"single alternative", "How old are you?", {0, 0, 0}, "I am 18 years old.", {1, 2, 1}, {4}},
        {"composite alternative joined by a blank",
         "How old are you?",
         {0, 1, 0, 0},
         "I am 18 years old. And how old are you?",
         {1, 2, 1, 1},
         {4}},
        {"two matching patterns of one group are two candidates",
         "how old are you, your age?",
         {1, 0, 0},
         "I am 18 years old.",
         {2, 2, 1},
         {4}},
        {"patterns of two groups",
         "hi, your age?",
         {1, 0, 0},
         "I am 18 years old.",
         {2, 2, 1},
         {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second greeting would count as a repeat and be answered from list 2.
        flags.Clear();
        ScriptedRandom random(c.draws);
        EXPECT_EQ(Reply(c.message, random), c.expected);
        EXPECT_EQ(random.asked, c.asked);
        // One seeding for the whole reply, not one for each draw.
        EXPECT_EQ(random.seeds, 1);
        EXPECT_EQ(SetFlags(), c.flagsAfter);
    }
    // There is no profile here, so logging is on; the missing file shows that matched messages are
    // not logged.
    EXPECT_FALSE(testsupport::FileExists(LogPath()));
}

TEST_F(ChooseReplyTest, prefers_topics_not_reacted_to_and_answers_repeats_from_list_2) {
    struct Case {
        const char* name;
        std::set<int> flagsBefore;
        const char* message;
        std::vector<int> draws;
        const char* expected;
        std::vector<int> asked;
        std::set<int> flagsAfter;
    };
    // With flag 3 set, "hello, how old are you, your age?" has the candidates 3, 4, 4. Dropping
    // group 3 leaves two, hence the first range of 2. A repeat takes two draws only, one for the
    // candidate and one in list 2, since no alternative is chosen.
    const Case cases[] = {
        {"a topic reacted to", {3}, "hi", {0, 0}, "We talked about that already.", {1, 1}, {3}},
        {"the reacted topic is dropped",
         {3},
         "How old are you? Hello!",
         {0, 1, 0, 0},
         "I am 18 years old. And how old are you?",
         {1, 2, 1, 1},
         {3, 4}},
        {"repetitions of the remaining topic stay",
         {3},
         "hello, how old are you, your age?",
         {1, 0, 0},
         "I am 18 years old.",
         {2, 2, 1},
         {3, 4}},
        {"all reacted to: only the first candidate stays",
         {3, 4},
         "how old are you, your age? hello",
         {0, 0},
         "We talked about that already.",
         {1, 1},
         {3, 4}},
        {"flags of other groups do not matter",
         {1, 5, 100},
         "hi",
         {0, 0, 0},
         "Hello!",
         {1, 1, 2},
         {1, 3, 5, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flags.Clear();
        // Set after the clearing above, so that exactly the flags named by the case are on.
        for (int g : c.flagsBefore)
            flags[g] = true;
        ScriptedRandom random(c.draws);
        EXPECT_EQ(Reply(c.message, random), c.expected);
        EXPECT_EQ(random.asked, c.asked);
        EXPECT_EQ(SetFlags(), c.flagsAfter);
    }
}

// The switch counts as on when the file or the key is missing, but a key that is present must read
// TRUE in capitals. An empty value therefore turns logging off, unlike a missing key.
TEST_F(ChooseReplyTest,
       logs_an_unmatched_message_as_received_only_when_the_switch_is_exactly_TRUE) {
    struct Case {
        const char* name;
        const char* profile;  // nullptr: no profile file
        bool logged;
    };
    const Case cases[] = {
        {"no profile file", nullptr, true},
        {"no such key", "[Debug]\r\nDebugMode=TRUE\r\n", true},
        {"TRUE", "[Debug]\r\nSaveUnknownReply=TRUE\r\n", true},
        {"true", "[Debug]\r\nSaveUnknownReply=true\r\n", false},
        {"FALSE", "[Debug]\r\nSaveUnknownReply=FALSE\r\n", false},
        {"empty", "[Debug]\r\nSaveUnknownReply=\r\n", false},
    };
    // Capitals, punctuation, the double blank and a byte outside ASCII would show any cleaning
    // done before the log is written. The hex escape ends at the h, which is not a hex digit.
    const std::string message = "What's THIS?!  \xC4h";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed, so that neither an entry nor a setting from the case before can
        // affect this one.
        std::remove(LogPath().c_str());
        std::remove(profile.Path().c_str());
        if (c.profile)
            WriteProfile(c.profile);
        // Index 1 is for the first message and index 0 for the empty one. List 1 has two answers,
        // so the range is 2 both times, and no draws for candidates or alternatives are made.
        ScriptedRandom random({1, 0});
        EXPECT_EQ(Reply(message, random), "What do you mean?");
        EXPECT_EQ(Reply("", random), "I don't understand.");
        EXPECT_EQ(random.asked, (std::vector<int>{2, 2}));
        // The empty message was answered as well but leaves no entry, so even with logging on
        // there is just one: the message followed by an empty line. A file that is missing reads
        // as empty here.
        EXPECT_EQ(testsupport::ReadBytes(LogPath()), c.logged ? message + "\r\n\r\n" : "");
        EXPECT_EQ(SetFlags(), std::set<int>{});
    }
}

TEST_F(ChooseReplyTest, fills_placeholders_on_every_branch) {
    Load(kKeywords, "1 = [NAME]?\r\n2 = Again, [NAME]?\r\n10 = I am [NAME], [SEX].\r\n",
         "3 = 10\r\n4 = 10+1\r\n");
    // Logging is switched off because this test is about the texts alone.
    WriteProfile("[Person]\r\nName=Mia\r\nSex=0\r\n[Debug]\r\nSaveUnknownReply=FALSE\r\n");
    struct Case {
        const char* name;
        const char* message;
        const char* expected;
    };
    // The order matters, as the flags are not cleared between cases: "hi" sets the flag of group
    // 3, which makes "hello" a repeat. In the last case "10+1" is joined first and filled
    // afterwards, so the [NAME] from list 10 is replaced and the second one, from list 1, stays.
    const Case cases[] = {
        {"no match", "what?", "Mia?"},
        {"first reaction", "hi", "I am Mia, m\xE4nnlich."},
        {"repeat", "hello", "Again, Mia?"},
        {"composite: each placeholder once", "your age", "I am Mia, m\xE4nnlich. [NAME]?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRandom random;
        EXPECT_EQ(Reply(c.message, random), c.expected);
    }
}

// The blank depends on the text gathered so far, not on the part being added. With "12+11" nothing
// has been gathered when "How are you?" comes, so no blank leads it. With "10+12" the text
// "Hello!" gets its blank before the empty part is added.
TEST_F(ChooseReplyTest, joins_composite_parts_by_single_blanks_even_when_empty) {
    Load(kKeywords, "1 = ?\r\n10 = Hello!\r\n11 = How are you?\r\n12 = ;\r\n",
         "3 = 12+11\r\n4 = 10+12\r\n");
    struct Case {
        const char* name;
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {"an empty first part adds no blank", "hi", "How are you?"},
        {"an empty later part leaves a blank", "your age", "Hello! "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flags.Clear();
        ScriptedRandom random;
        EXPECT_EQ(Reply(c.message, random), c.expected);
    }
}

TEST_F(ChooseReplyTest, reads_list_numbers_with_leading_blanks) {
    // Blanks before a number are accepted, also after a plus. The second alternative of group 4
    // has a blank after its first 11, which is refused when it is drawn, so the script below has
    // to pick the first.
    Load(kKeywords, kAnswers, "3 =  10\r\n4 = 11+ 12;  11 + 12\r\n");
    ScriptedRandom greeting({0, 0, 1});
    EXPECT_EQ(Reply("hi", greeting), "Hi there!");
    // Index 0 takes the one candidate and then "11+ 12". Both lists have a single answer.
    ScriptedRandom age({0, 0});
    EXPECT_EQ(Reply("your age", age), "I am 18 years old. And how old are you?");
}

// The flag of the chosen group is set before its answer is drawn, and an error does not take it
// back. The next message on that topic thus counts as a repeat although the first got no answer.
// With no match there is no group, and the flags stay empty.
TEST_F(ChooseReplyTest, fails_on_an_empty_list_or_a_bad_reaction_with_the_flag_kept) {
    struct Case {
        const char* name;
        const char* answers;
        const char* reactions;
        const char* message;
        std::vector<int> draws;
        const char* error;
        std::set<int> flagsAfter;
    };
    // Names list 10 alone, which leaves lists 1, 2 and 11 without answers.
    const char* emptyLists = "10 = Hello!\r\n";
    // Reactions are parsed when they are used, not when they are loaded, so Load accepts all of
    // these. Splitting "11;" gives "11" and an empty second alternative, which index 1 picks;
    // "11+" fails at its empty second part. A group without a reaction line behaves like one empty
    // alternative. The blank in "11 +12" belongs to the first number and is refused.
    const Case cases[] = {
        {"empty list 1 and no match",
         emptyLists,
         kReactions,
         "nothing known",
         {},
         "List index out of bounds (0)",
         {}},
        {"empty list 2 and a repeat",
         emptyLists,
         kReactions,
         "hi hi",
         {},
         "List index out of bounds (0)",
         {3}},
        {"empty list named by a reaction",
         emptyLists,
         "3 = 10\r\n4 = 11\r\n",
         "your age",
         {},
         "List index out of bounds (0)",
         {4}},
        {"empty reaction",
         kAnswers,
         "3 = 10\r\n",
         "your age",
         {},
         "'' is not a valid integer value",
         {4}},
        {"empty alternative",
         kAnswers,
         "4 = 11;\r\n",
         "your age",
         {0, 1},
         "'' is not a valid integer value",
         {4}},
        {"composite with an empty part",
         kAnswers,
         "4 = 11+\r\n",
         "your age",
         {0, 0, 0},
         "'' is not a valid integer value",
         {4}},
        {"a blank after the number",
         kAnswers,
         "4 = 11 +12\r\n",
         "your age",
         {},
         "'11 ' is not a valid integer value",
         {4}},
        {"a word",
         kAnswers,
         "4 = ten\r\n",
         "your age",
         {},
         "'ten' is not a valid integer value",
         {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(kKeywords, c.answers, c.reactions);
        flags.Clear();
        // This message stands for the repeat case, which needs its topic reacted to beforehand so
        // that the empty list 2 is reached.
        if (std::string(c.message) == "hi hi")
            flags[3] = true;
        ScriptedRandom random(c.draws);
        EXPECT_ERROR_MSG(Reply(c.message, random), c.error);
        EXPECT_EQ(SetFlags(), c.flagsAfter);
    }
    // Logging is on without a profile, so the unmatched first case would have left an entry if the
    // message were logged before its answer was drawn.
    EXPECT_FALSE(testsupport::FileExists(LogPath())) << "no log entry without an answer";
}

TEST_F(ChooseReplyTest, refuses_a_list_number_outside_the_tables_set_without_the_loader) {
    // Set directly in memory, so the range has to be checked at the time of the reply. The first
    // part, 11, is valid; the error comes from the second, and the flag is set by then.
    knowledge.SetReaction(4, "11+1001");
    ScriptedRandom random;
    EXPECT_ERROR_MSG(Reply("your age", random), "'1001' is not a number from 1 to 1000");
    EXPECT_EQ(SetFlags(), std::set<int>{4});
}

TEST_F(ChooseReplyTest, reports_an_unwritable_log) {
    std::filesystem::create_directory(LogPath());  // a folder where the log file should be
    ScriptedRandom random;
    // The message has no match and logging is on by default, so the log is opened. The failure
    // reaches the caller as an exception in place of the answer.
    EXPECT_THROW(Reply("nothing known", random), platform::Error);
}

// DrawReply is the step below ChooseReply: it picks the answer and sets the flags, but takes
// neither profile nor folder. Placeholders therefore stay as they are, and an unmatched message is
// reported through matched instead of being logged.
TEST_F(ChooseReplyTest, draws_without_the_profile_and_tells_whether_a_pattern_matched) {
    struct Case {
        const char* name;
        const char* message;
        const char* answer;
        bool matched;
        std::set<int> flagsAfter;
    };
    // The third case relies on the second, which sets the flag of group 4; the same message is
    // then a repeat. A repeat still counts as matched.
    const Case cases[] = {
        {"no match", "nothing known", "I don't understand.", false, {}},
        {"first reaction, placeholders unfilled", "your age", "I am [AGE] years old.", true, {4}},
        {"repeat", "your age", "We talked about that already.", true, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRandom random;
        const engine::DrawnReply drawn = engine::DrawReply(c.message, knowledge, flags, random);
        EXPECT_EQ(drawn.answer, c.answer);
        EXPECT_EQ(drawn.matched, c.matched);
        EXPECT_EQ(random.seeds, 1);
        EXPECT_EQ(SetFlags(), c.flagsAfter);
    }
    EXPECT_FALSE(testsupport::FileExists(LogPath()));
}

// Checks the record of one reply: which groups matched, which were left after the flags were
// applied, and which lists gave the text. The trace is optional, as the other tests call
// ChooseReply without it.
TEST_F(ChooseReplyTest, traces_the_candidates_the_pick_and_the_lists_drawn_from) {
    flags[3] = true;  // "hello" was reacted to before
    struct Case {
        const char* name;
        const char* message;
        std::vector<int> draws;
        engine::ReplyTrace expected;
    };
    // The values stand in the order candidates, kept, group, repeated, alternative, lists,
    // candidatePatterns, shadowed. With no match the group is 0 and list 1 is named; a repeat
    // names list 2 and has no alternative. In the second case index 1 picks the later of the two
    // kept candidates and index 1 again picks "11+12". The third lists "hello" before "hi":
    // candidates follow the knowledge base, not the message.
    const Case cases[] = {
        {"no match", "what?", {0}, {{}, {}, 0, false, "", {1}, {}, {}}},
        {"a reacted topic dropped, a composite drawn",
         "Hello, how old are you? Your age?",
         {1, 1, 0, 0},
         {{3, 4, 4},
          {4, 4},
          4,
          false,
          "11+12",
          {11, 12},
          {"hello", "how*old*are*you", "your*age"},
          {}}},
        {"only reacted topics: the first stays and list 2 answers",
         "hi hello",
         {0, 0},
         {{3, 3}, {3}, 3, true, "", {2}, {"hello", "hi"}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Group 4 must be new for the composite case, while the flag of group 3 set above stays on
        // throughout.
        flags[4] = false;
        ScriptedRandom random(c.draws);
        engine::ReplyTrace trace;
        app::ChooseReply(c.message, knowledge, flags, profile, folder.Path(), random, &trace);
        EXPECT_EQ(trace.candidates, c.expected.candidates);
        EXPECT_EQ(trace.kept, c.expected.kept);
        EXPECT_EQ(trace.group, c.expected.group);
        EXPECT_EQ(trace.repeated, c.expected.repeated);
        EXPECT_EQ(trace.alternative, c.expected.alternative);
        EXPECT_EQ(trace.lists, c.expected.lists);
        EXPECT_EQ(trace.candidatePatterns, c.expected.candidatePatterns);
        EXPECT_EQ(trace.shadowed, c.expected.shadowed);
    }
}

// A pattern is shadowed when another one that also matched is more specific. "how old are you?"
// fits both groups, and the one asking for "old" as well takes the topic from the general one.
TEST_F(ChooseReplyTest, lets_a_more_specific_pattern_win_only_while_the_setting_is_exactly_TRUE) {
    // The words between the number and the equals sign are a note and do not change the group
    // number. The capitals in "How*Old" do not keep the pattern from matching a message in small
    // letters.
    Load("4 how are you = how*are*you\r\n6 age = How*Old*are*you;your*age\r\n",
         "1 = ?\r\n2 = Again?\r\n10 = Fine.\r\n11 = I am [AGE] years old.\r\n",
         "4 = 10\r\n6 = 11\r\n");
    struct Case {
        const char* name;
        const char* profile;  // nullptr: no profile file
        bool specificWins;
    };
    // As with the log switch, a missing file or key means on, and a present key must be exactly
    // TRUE.
    const Case cases[] = {
        {"no profile file", nullptr, true},
        {"no such key", "[Misc]\r\nCharTime=0\r\n", true},
        {"TRUE", "[Misc]\r\nSpecificPatternsWin=TRUE\r\n", true},
        {"true", "[Misc]\r\nSpecificPatternsWin=true\r\n", false},
        {"FALSE", "[Misc]\r\nSpecificPatternsWin=FALSE\r\n", false},
        {"empty", "[Misc]\r\nSpecificPatternsWin=\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(profile.Path().c_str());
        if (c.profile)
            WriteProfile(c.profile);
        flags.Clear();
        // The same draws serve both outcomes, so a different answer can come only from a different
        // list of candidates.
        ScriptedRandom random({0, 0, 0});
        engine::ReplyTrace trace;
        const std::string answer = app::ChooseReply("how old are you?", knowledge, flags, profile,
                                                    folder.Path(), random, &trace);
        if (c.specificWins) {
            EXPECT_EQ(answer, "I am 18 years old.");
            EXPECT_EQ(trace.candidates, std::vector<int>{6});
            // The trace gives patterns as they are written in the file, with their capitals.
            EXPECT_EQ(trace.candidatePatterns, std::vector<std::string>{"How*Old*are*you"});
            EXPECT_EQ(trace.shadowed, std::vector<std::string>{"how*are*you"});
            EXPECT_EQ(SetFlags(), std::set<int>{6});
        } else {
            EXPECT_EQ(answer, "Fine.");
            // With the setting off both groups are candidates in the order of their numbers, so
            // index 0 picks the general group 4 and its flag is the one set.
            EXPECT_EQ(trace.candidates, (std::vector<int>{4, 6}));
            EXPECT_EQ(trace.candidatePatterns,
                      (std::vector<std::string>{"how*are*you", "How*Old*are*you"}));
            EXPECT_EQ(trace.shadowed, std::vector<std::string>{});
            EXPECT_EQ(SetFlags(), std::set<int>{4});
        }
    }
}

// Shadowing comes before the flags are looked at. In the other order, group 6 would be dropped as
// already reacted to, and the general group 4 would answer with "Fine.".
TEST_F(ChooseReplyTest, keeps_the_reacted_to_rule_after_shadowing) {
    Load("4 = how*are*you\r\n6 = how*old*are*you\r\n7 = hello\r\n",
         "1 = ?\r\n2 = Again?\r\n10 = Fine.\r\n11 = Old.\r\n12 = Hi.\r\n",
         "4 = 10\r\n6 = 11\r\n7 = 12\r\n");
    struct Case {
        const char* name;
        std::set<int> flagsBefore;
        const char* message;
        const char* expected;
    };
    // For "hello, how old are you" group 4 is shadowed, which leaves 6 and 7; group 6 has its flag
    // set and is dropped, so 7 answers. No profile is written, so the setting is on.
    const Case cases[] = {
        // The shadowed topic does not come back because the specific one was reacted to.
        {"the specific topic reacted to is answered from list 2", {6}, "how old are you", "Again?"},
        {"another topic not reacted to is preferred", {6}, "hello, how old are you", "Hi."},
        {"nothing reacted to", {}, "how old are you", "Old."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flags.Clear();
        for (int g : c.flagsBefore)
            flags[g] = true;
        ScriptedRandom random;
        EXPECT_EQ(Reply(c.message, random), c.expected);
    }
}

// With every candidate reacted to, the first one stays. Candidates of different groups show
// which one was kept, where candidates of one group would hide it.
TEST_F(ChooseReplyTest, when_every_topic_was_reacted_to_the_first_candidate_is_the_pick) {
    flags[3] = true;
    flags[4] = true;
    // Only one candidate is left for the first draw, and the second one picks from list 2.
    ScriptedRandom random({0, 0});
    engine::ReplyTrace trace;
    EXPECT_EQ(app::ChooseReply("hello, how old are you? your age", knowledge, flags, profile,
                               folder.Path(), random, &trace),
              "We talked about that already.");
    // Groups 3, 4 and 4 matched and all have their flags set. Just the 3 is kept, so the pick does
    // not depend on the draw.
    EXPECT_EQ(trace.candidates, (std::vector<int>{3, 4, 4}));
    EXPECT_EQ(trace.kept, std::vector<int>{3});
    EXPECT_EQ(trace.group, 3);
    EXPECT_TRUE(trace.repeated);
    EXPECT_EQ(trace.lists, std::vector<int>{2});
}

}  // namespace
