// Grouping what the robot did not understand: planted groups come out largest first with their
// shared words and suggested patterns, a suggestion that another topic's pattern would also catch
// is flagged, and the program prints the report for a log file in the current folder.
#include "tools/unknowngroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/childprocess.h"
#include "tests/support/tempfolder.h"
#include "tools/unknownreport.h"

namespace {

using testsupport::TempFolder;
using testsupport::WriteBytes;
using Words = std::vector<std::string>;

// Follows messages the robot did not understand from log lines to advice for the knowledge base.
// Lines are read into messages, the messages are grouped by the words they share once stop words
// are left out, and a group is then held against the topics' patterns to find the nearest topic
// and the clashes. A group refers to its messages by index, so the vector that was grouped has to
// stay at hand, in the same order, for the later steps. The last test runs the same path through
// the program.
std::vector<tools::UnknownMessage> Messages(const std::vector<std::string>& lines) {
    return tools::ReadUnknownMessages(lines);
}

// Three topics hidden among noise: five messages about a favourite colour (one of them also
// names a dog), three about football tonight, two about pizza, and three lines of their own.
const std::vector<std::string> kLog = {
    "What's your favourite colour?",
    "football tonight?",
    "do you like pizza",
    "tell me your favourite colour",
    "Who wins the football tonight",
    "my dog has a favourite colour too",
    "favourite colour pls",
    "pizza!!",
    "",
    "asdf qwer",
    "football tonight, are you watching",
    "is your FAVOURITE colour blue",
    "ok",
    "my dog barks",
};

// Turns a group's members back into texts. They are indices, so messages must be the very vector
// the group was made from; the order of the members is kept, so the comparisons check it too.
std::vector<std::string> Texts(const tools::MessageGroup& group,
                               const std::vector<tools::UnknownMessage>& messages) {
    std::vector<std::string> texts;
    for (const std::size_t m : group.members)
        texts.push_back(messages[m].text);
    return texts;
}

TEST(UnknownGroups, planted_groups_come_largest_first_with_shared_words_and_a_pattern) {
    const auto messages = Messages(kLog);
    ASSERT_EQ(messages.size(), 13u);  // the blank line is no message
    // The stop words keep "my" or "the" from tying unrelated messages together.
    const tools::Grouping grouping = tools::GroupMessages(messages, tools::StopWords());

    struct Case {
        const char* name;
        std::vector<std::string> texts;
        Words shared;
        Words suggested;
    };
    // The sizes 5, 3, 2, 1, 1 and 1 add up to the 13 messages, and groups of equal size keep the
    // order of the log. The message naming both a dog and a favourite colour joins the larger
    // colour group, which leaves "my dog barks" by itself. "ok" consists of a stop word, so it has
    // neither shared words nor a pattern.
    const std::vector<Case> cases = {
        {"colour",
         {"What's your favourite colour?", "tell me your favourite colour",
          "my dog has a favourite colour too", "favourite colour pls",
          "is your FAVOURITE colour blue"},
         {"favourite", "colour"},
         {"favourite", "colour"}},
        {"football",
         {"football tonight?", "Who wins the football tonight",
          "football tonight, are you watching"},
         {"football", "tonight"},
         {"football", "tonight"}},
        {"pizza", {"do you like pizza", "pizza!!"}, {"pizza"}, {"pizza"}},
        // Single lines keep their own words, up to three of them as the pattern.
        {"single asdf", {"asdf qwer"}, {"asdf", "qwer"}, {"asdf", "qwer"}},
        {"single stop words", {"ok"}, {}, {}},
        {"single dog", {"my dog barks"}, {"dog", "barks"}, {"dog", "barks"}},
    };
    // The loop indexes the groups by the number of cases, so a differing count has to end the test
    // here.
    ASSERT_EQ(grouping.groups.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const tools::MessageGroup& group = grouping.groups[i];
        EXPECT_EQ(Texts(group, messages), cases[i].texts);
        EXPECT_EQ(group.sharedWords, cases[i].shared);
        EXPECT_EQ(group.suggestedWords, cases[i].suggested);
        EXPECT_EQ(group.users, 0);  // the file holds the text alone
    }
    EXPECT_EQ(grouping.users, 0);
}

TEST(UnknownGroups, a_third_word_joins_the_pattern_only_when_every_member_holds_it) {
    // "berlin" is in three of the four messages. That is enough for a shared word but not for the
    // pattern, which would then miss "next train leaves when".
    const auto messages = Messages({"when is the next train to berlin", "next train berlin?",
                                    "next train to berlin please", "next train leaves when"});
    const tools::Grouping grouping = tools::GroupMessages(messages, tools::StopWords());
    ASSERT_EQ(grouping.groups.size(), 1u);
    const tools::MessageGroup& group = grouping.groups.front();
    EXPECT_EQ(group.sharedWords, (Words{"next", "train", "berlin"}));
    EXPECT_EQ(group.suggestedWords, (Words{"next", "train"}));

    // Both messages hold the three words, so the third joins the pattern, although the second
    // message has them in another order.
    const auto allHold = Messages({"next train to berlin", "berlin next train?"});
    EXPECT_EQ(tools::GroupMessages(allHold, tools::StopWords()).groups.front().suggestedWords,
              (Words{"next", "train", "berlin"}));
}

TEST(UnknownGroups, conversation_log_lines_tell_the_users_and_any_other_line_makes_it_text) {
    // Three lines from two nicks: ann speaks twice and is counted once.
    const std::vector<std::string> told = {"[10:00:01] <ann> favourite colour?",
                                           "[10:00:09] <bob> your favourite colour",
                                           "[10:01:00] <ann> favourite colour please"};
    const auto messages = Messages(told);
    EXPECT_EQ(messages[1].user, "bob");
    EXPECT_EQ(messages[1].text, "your favourite colour");
    const tools::Grouping grouping = tools::GroupMessages(messages, tools::StopWords());
    EXPECT_EQ(grouping.users, 2);
    EXPECT_EQ(grouping.groups.front().users, 2);

    // One line without time and nick is enough for the whole input to be read as plain text. The
    // first line then keeps its time stamp and nick as part of the text, and no user is known.
    std::vector<std::string> mixed = told;
    mixed.push_back("favourite colour");
    const auto plain = Messages(mixed);
    EXPECT_EQ(plain[0].text, told[0]);
    EXPECT_EQ(plain[0].user, "");
}

TEST(StopWords, the_file_format_normalises_words_and_skips_comments) {
    // Words are lowered in case, an apostrophe vanishes inside a word ("what's" gives "whats"),
    // and a full stop separates ("o.k." gives "o" and "k"). A # ends the line's words wherever it
    // stands, so the lone "ü" is not read. The UTF-8 input comes out as Windows-1252, with ü as
    // the one byte FC.
    const tools::WordSet words =
        tools::ParseStopWords("# a comment\nThe what's  o.k.\n\nfür # ü\n");
    EXPECT_EQ(words, (tools::WordSet{"the", "whats", "o", "k", "f\xFCr"}));
    // The default list covers English and German words, in the same normalised form.
    for (const char* word : {"the", "you", "whats", "und", "f\xFCr"})
        EXPECT_TRUE(tools::StopWords().contains(word)) << word;
    EXPECT_FALSE(tools::StopWords().contains("colour"));
}

// Topic 5 owns "colour"; topic 8's "blue" catches any message that holds it.
tools::KeywordTopics Topics() {
    tools::KeywordTopics topics;
    topics.path = "KeyWords.PM2";
    // The tables are indexed by topic number less one: index 4 is topic 5 and index 7 is topic 8.
    topics.patterns[4] = {{"colour*eyes", 3}, {"colour", 4}};
    topics.names[4] = "colours";
    topics.patterns[7] = {{"blue", 6}};
    return topics;
}

TEST(UnknownAdvice, nearest_topic_and_clashes_by_the_examples_rule) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // The topic number itself, counted from 1; 0 means that no topic shares a word with the
        // group.
        int nearest;
        std::vector<std::string> clashingPatterns;
    };
    // "blue" is a clash in the second case because it belongs to topic 8 while the group is
    // nearest to topic 5. In the third case topic 8 is the nearest one, so the same pattern is its
    // own and is not reported.
    const std::vector<Case> cases = {
        {"fits its topic", {"favourite colour", "your favourite colour?"}, 5, {}},
        {"another topic's pattern catches a member",
         {"favourite colour", "favourite colour blue"},
         5,
         {"blue"}},
        {"a pattern of the nearest topic is no clash", {"blue sky", "blue sky!"}, 8, {}},
        {"no topic near", {"asdf qwer", "asdf qwer"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto messages = Messages(c.lines);
        const tools::Grouping grouping = tools::GroupMessages(messages, tools::StopWords());
        // Taking the front of an empty vector is undefined, so the test must end here if nothing
        // was grouped.
        ASSERT_FALSE(grouping.groups.empty());
        const tools::GroupAdvice advice =
            tools::AdviseOnGroup(grouping.groups.front(), messages, Topics());
        EXPECT_EQ(advice.nearestTopic, c.nearest);
        std::vector<std::string> clashing;
        // The order of the clashes is compared as well as their texts.
        for (const tools::PatternClash& clash : advice.clashes)
            clashing.push_back(clash.pattern.text);
        EXPECT_EQ(clashing, c.clashingPatterns);
    }
}

TEST(UnknownAdvice, only_patterns_of_other_topics_that_the_robot_keeps_as_candidates_clash) {
    struct Case {
        const char* name;
        tools::LinedTable patterns;
        std::vector<std::string> lines;
        int nearest;
        std::vector<std::string> clashingPatterns;
    };
    // Index 7 is topic 8 and index 8 is topic 9. Both topics hold "dog" and "sky", so the nearness
    // is a tie and the test shows how it is broken.
    tools::LinedTable dogAndSky;
    dogAndSky[7] = {{"dog*sky", 1}};
    dogAndSky[8] = {{"sky*dog", 2}, {"sky", 3}};
    // Of the group's words sky, dog and rain, topic 9 holds three and topic 8 one, so the higher
    // number wins here.
    tools::LinedTable dogAndSkyDogRain;
    dogAndSkyDogRain[7] = {{"dog", 1}};
    dogAndSkyDogRain[8] = {{"sky*dog*rain", 2}};
    const std::vector<Case> cases = {
        // Equally near: the lower number takes the suggestion; the other topic's pattern of the
        // same words clashes, its "sky" is shadowed by the suggestion.
        {"two topics hold the same words", dogAndSky, {"sky dog", "a sky dog"}, 8, {"sky*dog"}},
        // Topic 9 holds more of the words; its pattern shadows "dog", which adds no candidate.
        {"a shadowed pattern", dogAndSkyDogRain, {"sky dog rain", "rain sky dog"}, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools::KeywordTopics topics;
        // The names are left empty; the advice is worked out from the patterns.
        topics.patterns = c.patterns;
        const auto messages = Messages(c.lines);
        const tools::Grouping grouping = tools::GroupMessages(messages, tools::StopWords());
        const tools::GroupAdvice advice =
            tools::AdviseOnGroup(grouping.groups.front(), messages, topics);
        EXPECT_EQ(advice.nearestTopic, c.nearest);
        std::vector<std::string> clashing;
        for (const tools::PatternClash& clash : advice.clashes)
            clashing.push_back(clash.pattern.text);
        EXPECT_EQ(clashing, c.clashingPatterns);
    }
}

TEST(UnknownReportProgram, reports_the_log_of_the_current_folder_against_a_base) {
    TempFolder folder;
    std::string log;
    for (const std::string& line : kLog)
        log += line + "\r\n";
    // The log is written with CRLF line ends, yet the quoted messages in the report must come out
    // without the carriage return.
    WriteBytes(folder / "UnknownReply.log", log);
    // Topic 8 has no name, so the report shows its pattern "tonight" in the brackets instead.
    WriteBytes(folder / "KeyWords.PM2", "5 colours = colour*eyes;colour\r\n8 = tonight\r\n");

    // The folder is passed twice: as the argument it is the knowledge base to compare with, as the
    // current folder it is where UnknownReply.log is found.
    const auto run = testsupport::RunProgram(
        PARLO_KBCHECK_PROGRAM, {"--unknown", "--top", "2", folder.Path()}, folder.Path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The option limits the groups printed, not the totals: 6 groups are counted with 2 shown, and
    // the closing share covers up to ten groups, here the whole log. A group quotes at most three
    // messages, so the first shows 3 of its 5. "colour*eyes" is no clash, as it belongs to the
    // nearest topic.
    EXPECT_EQ(run.out,
              "#1: 5 messages; shared words: favourite colour\n"
              "    \"What's your favourite colour?\"\n"
              "    \"tell me your favourite colour\"\n"
              "    \"my dog has a favourite colour too\"\n"
              "    suggested pattern: favourite*colour; nearest topic: 5 (colours); no clash\n"
              "#2: 3 messages; shared words: football tonight\n"
              "    \"football tonight?\"\n"
              "    \"Who wins the football tonight\"\n"
              "    \"football tonight, are you watching\"\n"
              "    suggested pattern: football*tonight; nearest topic: 8 (tonight); no clash\n"
              "13 messages, 6 groups (2 shown); the 10 largest groups hold 100% of the "
              "messages\n");

    // A log that cannot be found gives status 1; wrong use of the options, below, gives 2.
    const auto missing =
        testsupport::RunProgram(PARLO_KBCHECK_PROGRAM, {"--unknown", "nowhere.log"}, folder.Path());
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "parlom4t-kbcheck: nowhere.log: File not found\n");
    // The three misuses are a limit without the report it applies to, a limit that is not a
    // number, and two modes asked for at once.
    for (const std::vector<std::string>& misuse : {std::vector<std::string>{"--top", "3"},
                                                   {"--unknown", "--top", "x"},
                                                   {"--unknown", "--examples"}}) {
        EXPECT_EQ(testsupport::RunProgram(PARLO_KBCHECK_PROGRAM, misuse, folder.Path()).exitStatus,
                  2);
    }
}

}  // namespace
