// The knowledge-base checker on small broken bases: every problem is named with its file and line,
// a sound base passes without a word, and the shipped base passes.
#include "tools/knowledgecheck.h"

#include <gtest/gtest.h>

#include <ostream>

#include "spelling/hunspelldictionaries.h"
#include "tests/support/childprocess.h"
#include "tests/support/tempfolder.h"

namespace tools {
// GoogleTest finds this overload by argument-dependent lookup, so it must stand in the namespace
// of Finding. Without it a failed comparison, or PrintToString on a list of findings, would have
// no readable form to show.
void PrintTo(const Finding& finding, std::ostream* out) {
    *out << FormatFinding(finding);
}
}  // namespace tools

namespace {

using testsupport::TempFolder;
using testsupport::WriteBytes;
using tools::Severity;

const char* const kKeywords =
    "KeyWords: greeting and age topics\r\n"
    "3 = hello;hi;good*morning\r\n"
    "4 = how*old*are*you;your*age\r\n";
// No reaction names lists 1 and 2, yet they are not reported as unused, since the robot draws on
// them for unmatched and repeated messages. Lists 10 to 12 do need a reaction that names them.
const char* const kAnswers =
    "Answers: list 1 for no match, list 2 for repeats\r\n"
    "1 = I don't understand.;What do you mean?\r\n"
    "2 = We talked about that already.\r\n"
    "10 = Hello!;Hi there!\r\n"
    "11 = I am [AGE] years old.\r\n"
    "12 = And how old are you?\r\n";
// A semicolon separates alternatives and a plus joins lists within one alternative. List 12 is
// named only in 11+12, so cases that replace this text must keep that part or they gain a second
// finding about an unused list.
const char* const kReactions =
    "Reactions: topic -> answer lists\r\n"
    "3 = 10\r\n"
    "4 = 11;11+12\r\n";

// A base in a folder of its own; nullptr for a file leaves it out.
struct Base {
    // Aggregate initialization fills these members in order, and members not given keep the sound
    // text. So {} is the whole sound base, and {kKeywords, kAnswers, "..."} changes the reactions
    // alone.
    const char* keywords = kKeywords;
    const char* answers = kAnswers;
    const char* reactions = kReactions;

    // Writes files but removes none. A folder used for an earlier base would keep the files that a
    // later base leaves out, so each base needs a fresh folder.
    void WriteTo(const TempFolder& folder) const {
        if (keywords)
            WriteBytes(folder / "KeyWords.PM2", keywords);
        if (answers)
            WriteBytes(folder / "Answers.PM2", answers);
        if (reactions)
            WriteBytes(folder / "Reactions.PM2", reactions);
    }
};

// Runs the checker with its default options, so the examples file is not asked for. The caller
// owns the folder because it must outlive the call: expected paths are built from it afterwards.
tools::CheckReport Check(const Base& base, const TempFolder& folder) {
    base.WriteTo(folder);
    return tools::CheckKnowledgeBase(folder.Path());
}

// Each case here looks close to a mistake that the next test reports, and must still give no
// finding at all.
TEST(CheckKnowledgeBase, finds_nothing_wrong_with_a_sound_base) {
    struct Case {
        const char* name;
        Base base;
    };
    // In the last case "x = " has a bad number but no text after the equals sign, so it passes,
    // whereas "x = hi" is an error in the next test. In the bracket case [smiles], [x] and [ b ]
    // are left alone, while [HEIGHT] in capitals is reported there.
    const Case cases[] = {
        {"the example base", {}},
        {"comments that hold an equals sign",
         {"KeyWords: x=y and 3=4 are fine here\r\n3 = hello;hi;good*morning\r\n"
          "4 = how*old*are*you;your*age\r\n"}},
        {"brackets that are the author's own text and every placeholder once",
         {kKeywords,
          "1 = [smiles] What?;[NAME] from [LOCATION], [SIZE], [EYECOLOR], [HAIRCOLOR], "
          "[FIGURE], [AGE], [SEX], [HOBBIES]\r\n2 = Again?\r\n10 = Hi!\r\n11 = [x]\r\n"
          "12 = a [ b ] c\r\n"}},
        {"an empty list text with a number that is not one",
         {"3 = hello;hi;good*morning\r\nx = \r\n4 = how*old*are*you;your*age\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const tools::CheckReport report = Check(c.base, folder);
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the unexpected findings through PrintTo.
        EXPECT_EQ(report.findings, std::vector<tools::Finding>{});
        // These counts show that the files were really read. A checker that skipped the lines
        // would also have nothing to report.
        EXPECT_EQ(report.topics, 2);
        EXPECT_EQ(report.reactions, 2);
    }
}

// Every base here holds exactly one problem. A new case has to keep the other files consistent
// with its change, for instance by keeping lists 10 to 12 filled and named, or a second finding
// breaks the size check in the loop.
TEST(CheckKnowledgeBase, names_every_problem_with_its_file_and_line) {
    // A line of 0 stands for the file as a whole, as with a missing file or an empty list 1, where
    // no single line can be blamed.
    struct Case {
        const char* name;
        Base base;
        const char* file;
        int line;
        Severity severity;
        const char* text;  // the finding's whole text
    };
    const Case cases[] = {
        // What stops the robot's load.
        {"a missing file",
         {kKeywords, nullptr},
         "Answers.PM2",
         0,
         Severity::Error,
         "File not found: the robot stops loading here and reads no later file"},
        {"a number that is not one",
         {"3 = hello\r\nx = hi\r\n4 = your*age\r\n"},
         "KeyWords.PM2",
         2,
         Severity::Error,
         "'x' is not a valid integer value: the robot stops loading at this line"},
        {"a line that begins with a blank",
         {kKeywords, kAnswers, "3 = 10\r\n4 = 11;11+12\r\n 5 = 11\r\n"},
         "Reactions.PM2",
         3,
         Severity::Error,
         "'' is not a valid integer value: the robot stops loading at this line"},
        {"a list number beyond the tables",
         {kKeywords, "1 = a\r\n2 = b\r\n1001 = c\r\n10 = d\r\n11 = e\r\n12 = f\r\n"},
         "Answers.PM2",
         3,
         Severity::Error,
         "'1001' is not a number from 1 to 1000: the robot stops loading at this line"},
        {"a reaction naming list 0",
         {kKeywords, kAnswers, "3 = 10\r\n4 = 11;0+12\r\n"},
         "Reactions.PM2",
         2,
         Severity::Error,
         "'0' is not a number from 1 to 1000: the robot stops loading at this line"},
        // What fails when a user hits it.
        {"a topic without a reaction line",
         {kKeywords, kAnswers, "3 = 10;11+12\r\n"},
         "KeyWords.PM2",
         3,
         Severity::Error,
         "group 4 has patterns but no reaction: a user who hits it gets an error instead of an "
         "answer"},
        {"a topic whose reaction line is empty",
         {kKeywords, kAnswers, "3 = 10;11+12\r\n4 = \r\n"},
         "Reactions.PM2",
         2,
         Severity::Error,
         "group 4 has patterns but no reaction: a user who hits it gets an error instead of an "
         "answer"},
        {"an alternative that is not a number",
         {kKeywords, kAnswers, "3 = 10;ten\r\n4 = 11;11+12\r\n"},
         "Reactions.PM2",
         1,
         Severity::Error,
         "reaction of group 3: alternative 'ten' is not an answer-list number: the topic fails "
         "when it is drawn"},
        {"a composite part that is empty",
         {kKeywords, kAnswers, "3 = 10\r\n4 = 11+12;11+\r\n"},
         "Reactions.PM2",
         2,
         Severity::Error,
         "reaction of group 4: part '' of alternative '11+' is not an answer-list number: the "
         "topic fails when it is drawn"},
        {"a reaction naming a list without answers",
         {kKeywords, kAnswers, "3 = 10\r\n4 = 11+12;11+13\r\n"},
         "Reactions.PM2",
         2,
         Severity::Error,
         "reaction of group 4: answer list 13 has no answers: the topic fails when it is drawn"},
        {"an empty list 1",
         {kKeywords, "2 = b\r\n10 = d\r\n11 = e\r\n12 = f\r\n"},
         "Answers.PM2",
         0,
         Severity::Error,
         "answer list 1 is empty: a message that matches no pattern gets an error instead of an "
         "answer"},
        {"an empty list 2",
         {kKeywords, "1 = a\r\n10 = d\r\n11 = e\r\n12 = f\r\n"},
         "Answers.PM2",
         0,
         Severity::Error,
         "answer list 2 is empty: a topic raised a second time gets an error instead of an "
         "answer"},
        // Patterns that can never match.
        {"an apostrophe",
         {"3 = hello;hi;good*morning\r\n4 = how*old*are*you;what's*your*age\r\n"},
         "KeyWords.PM2",
         2,
         Severity::Warning,
         "pattern 'what's*your*age' can never match: messages lose their apostrophes"},
        {"a blank after the separator",
         {"3 = hello; hi;good*morning\r\n4 = how*old*are*you;your*age\r\n"},
         "KeyWords.PM2",
         1,
         Severity::Warning,
         "pattern ' hi' can never match: a blank is never part of a word of a message"},
        {"punctuation",
         {"3 = hello;hi!;good*morning\r\n4 = how*old*are*you;your*age\r\n"},
         "KeyWords.PM2",
         1,
         Severity::Warning,
         "pattern 'hi!' can never match: '!' is never part of a word of a message"},
        {"a capital umlaut",
         {"3 = hello;hi;\xC4rger\r\n4 = how*old*are*you;your*age\r\n"},
         "KeyWords.PM2",
         1,
         Severity::Warning,
         "pattern '\xC4rger' can never match: '\xC4' is never part of a word of a message"},
        {"an empty word",
         {"3 = hello;hi*;good*morning\r\n4 = how*old*are*you;your*age\r\n"},
         "KeyWords.PM2",
         1,
         Severity::Warning,
         "pattern 'hi*' has an empty word: it matches only messages that begin with a blank or a "
         "punctuation mark"},
        {"an empty pattern",
         {"3 = hello;;hi\r\n4 = how*old*are*you;your*age\r\n"},
         "KeyWords.PM2",
         1,
         Severity::Warning,
         "empty pattern in group 3: it matches every message (a \";\" too many?)"},
        {"a duplicate in another letter case on a later line",
         {"3 = hello;hi\r\n4 = how*old*are*you;your*age\r\n3 = good*morning;Hello\r\n"},
         "KeyWords.PM2",
         3,
         Severity::Warning,
         "pattern 'Hello' is already in group 3 (line 1): it only makes the topic more likely to "
         "be picked"},
        // Lines the robot ignores although an entry was meant.
        {"no blanks around the equals sign",
         {"3 = hello;hi\r\n4=how*old*are*you\r\n4 = your*age\r\n"},
         "KeyWords.PM2",
         2,
         Severity::Warning,
         "line is ignored: an entry needs \" = \" with a blank on each side of \"=\""},
        {"no blank after the equals sign",
         {kKeywords, kAnswers, "3 = 10\r\n4 =11\r\n4 = 11;11+12\r\n"},
         "Reactions.PM2",
         2,
         Severity::Warning,
         "line is ignored: an entry needs \" = \" with a blank on each side of \"=\""},
        // Parts of the base that are never used.
        {"a reaction without patterns",
         {kKeywords, kAnswers, "3 = 10\r\n4 = 11;11+12\r\n7 = 10\r\n"},
         "Reactions.PM2",
         3,
         Severity::Warning,
         "group 7 has a reaction but no patterns: it is never used"},
        {"an answer list no reaction names",
         {kKeywords, "1 = a\r\n2 = b\r\n10 = d\r\n11 = e\r\n12 = f\r\n13 = never\r\n"},
         "Answers.PM2",
         6,
         Severity::Warning,
         "answer list 13 is not named by any reaction: it is never used"},
        {"a reaction replaced by a later line",
         {kKeywords, kAnswers, "3 = 11\r\n4 = 11;11+12\r\n3 = 10\r\n"},
         "Reactions.PM2",
         3,
         Severity::Warning,
         "replaces the reaction of group 3 set on line 1"},
        // Placeholders.
        {"a placeholder in the wrong case",
         {kKeywords, "1 = a\r\n2 = b\r\n10 = I am [NAMe].\r\n11 = e\r\n12 = f\r\n"},
         "Answers.PM2",
         3,
         Severity::Warning,
         "'[NAMe]' is not filled: the placeholder is '[NAME]', in capitals and without blanks"},
        {"a placeholder with a blank",
         {kKeywords, "1 = a\r\n2 = b\r\n10 = d\r\n11 = e;I am [AGE ].\r\n12 = f\r\n"},
         "Answers.PM2",
         4,
         Severity::Warning,
         "'[AGE ]' is not filled: the placeholder is '[AGE]', in capitals and without blanks"},
        {"an unknown placeholder",
         {kKeywords, "1 = a\r\n2 = b\r\n10 = d\r\n11 = I am [HEIGHT] tall.\r\n12 = f\r\n"},
         "Answers.PM2",
         4,
         Severity::Warning,
         "'[HEIGHT]' is not a placeholder and is sent as it stands; the placeholders are [NAME], "
         "[LOCATION], [SIZE], [EYECOLOR], [HAIRCOLOR], [FIGURE], [AGE], [SEX], [HOBBIES]"},
        {"a placeholder twice",
         {kKeywords, "1 = a\r\n2 = b\r\n10 = [NAME] is [NAME].\r\n11 = e\r\n12 = f\r\n"},
         "Answers.PM2",
         3,
         Severity::Warning,
         "'[NAME]' occurs more than once: only the first is filled"},
    };
    // A failure inside the loop would only show the shared source line, so the trace adds the name
    // of the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that no file of one case is left for the next; the
        // missing-file case relies on this.
        TempFolder folder;
        const tools::CheckReport report = Check(c.base, folder);
        // This has to be an ASSERT, because front() below is undefined on an empty list. It also
        // ends the whole test, so the cases after a failing one are not run.
        ASSERT_EQ(report.findings.size(), 1u) << ::testing::PrintToString(report.findings);
        const tools::Finding& finding = report.findings.front();
        // The finding carries the full path, not the bare file name. The texts are compared whole,
        // so any change of wording in the checker must be made here too.
        EXPECT_EQ(finding.file, folder / c.file);
        EXPECT_EQ(finding.line, c.line);
        EXPECT_EQ(finding.severity, c.severity);
        EXPECT_EQ(finding.text, c.text);
    }
}

// The robot gives up at the first bad line, but the checker goes on, so that one run shows the
// later problems as well.
TEST(CheckKnowledgeBase, reads_on_after_a_line_that_stops_the_robot) {
    TempFolder folder;
    const tools::CheckReport report = Check(
        {"3 = hello\r\nx = hi\r\n4 = your*age\r\n1001 = nope\r\n", kAnswers, kReactions}, folder);
    // Line numbers are enough here, since the wording of both errors is pinned by the table above.
    std::vector<int> lines;
    for (const tools::Finding& finding : report.findings) {
        EXPECT_EQ(finding.severity, Severity::Error);
        lines.push_back(finding.line);
    }
    EXPECT_EQ(lines, (std::vector<int>{2, 4}));
    // Group 4 was read after the first bad line, so its reaction is not reported as unused.
    EXPECT_EQ(report.topics, 2);
}

// The problems are spread over three files, and the keyword file lists group 4 before group 3, so
// neither group numbers nor file names in alphabetical order would give the expected sequence.
TEST(CheckKnowledgeBase, orders_findings_by_file_and_line_and_counts_them) {
    TempFolder folder;
    const tools::CheckReport report =
        Check({"4 = how*old*are*you;your*age\r\n3 = hi!;hello\r\n",
               "1 = a\r\n2 = b\r\n10 = d\r\n11 = e\r\n12 = [AGe]\r\n13 = x\r\n",
               "3 = 10\r\n4 = 11;11+12\r\n5 = 10\r\n"},
              folder);
    // Path() ends with the separator, so cutting off its length leaves the bare file name at the
    // start. This works because each of these findings names its folder once, at the front.
    std::vector<std::string> lines;
    for (const tools::Finding& finding : report.findings)
        lines.push_back(tools::FormatFinding(finding).substr(folder.Path().size()));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "KeyWords.PM2:2: warning: pattern 'hi!' can never match: '!' is never "
                         "part of a word of a message",
                         "Answers.PM2:5: warning: '[AGe]' is not filled: the placeholder is "
                         "'[AGE]', in capitals and without blanks",
                         "Answers.PM2:6: warning: answer list 13 is not named by any reaction: it "
                         "is never used",
                         "Reactions.PM2:3: warning: group 5 has a reaction but no patterns: it is "
                         "never used",
                     }));
    // The six answer lists are 1, 2 and 10 to 13: lists 1 and 2 count as well, and so does the
    // unused list 13. Reactions count the line for group 5 although it has no patterns.
    EXPECT_EQ(tools::FormatSummary(report),
              "2 topics, 6 answer lists, 3 reactions: 0 errors, 4 warnings");
}

// Knowledge files hold single-byte Windows-1252 text, which would come out broken on a UTF-8
// terminal, so the conversion happens when a finding is formatted.
TEST(FormatFinding, shows_windows_1252_text_as_utf8_and_a_whole_file_without_a_line) {
    // Byte C4 is U+00C4 and becomes C3 84. Byte 80 is the euro sign in Windows-1252, U+20AC, and
    // becomes E2 82 AC; a plain Latin-1 conversion would give C2 80 and fail here.
    const tools::Finding inLine{"KeyWords.PM2", 7, Severity::Warning, "'\xC4rger' \x80"};
    EXPECT_EQ(tools::FormatFinding(inLine), "KeyWords.PM2:7: warning: '\xC3\x84rger' \xE2\x82\xAC");
    const tools::Finding wholeFile{"Answers.PM2", 0, Severity::Error, "File not found"};
    EXPECT_EQ(tools::FormatFinding(wholeFile), "Answers.PM2: error: File not found");
}

TEST(CheckKnowledgeBase, passes_the_shipped_knowledge_base) {
    // No options are given, so this run checks neither examples nor the spelling of pattern words;
    // a later test covers the shipped base with both.
    const tools::CheckReport report = tools::CheckKnowledgeBase(PARLO_DATA_DIR);
    // The findings are streamed into the message, since a bare count would not tell which line to
    // mend. Notes are not counted here and would not fail the test.
    EXPECT_EQ(report.Count(Severity::Error), 0) << ::testing::PrintToString(report.findings);
    EXPECT_EQ(report.Count(Severity::Warning), 0) << ::testing::PrintToString(report.findings);
    // A lower bound lets the base grow without a change here, but fails if a large part of the
    // topics is no longer read.
    EXPECT_GE(report.topics, 50);
}

// Topics for the examples: group 4 asks how the robot is, and its words are all in the age
// question of group 6; group 8 has no name, so its first pattern names it.
const Base kTopicBase = {
    "KeyWords\r\n"
    "3 greetings = hello;hi\r\n"
    "4 how are you = how*are*you\r\n"
    "6  age  = how*old*are*you;your*age\r\n"
    "7 where from = where*are*you\r\n"
    "8 = rain;raining;weather\r\n",
    "1 = ?\r\n2 = Again?\r\n10 = Hi!\r\n11 = Fine.\r\n12 = Old.\r\n13 = Here.\r\n14 = Wet.\r\n",
    "3 = 10\r\n4 = 11\r\n6 = 12\r\n7 = 13\r\n8 = 14\r\n",
};

// The findings without the folder in front of the file names, and the summary.
std::vector<std::string> FormattedFindings(const tools::CheckReport& report,
                                           const TempFolder& folder) {
    std::vector<std::string> lines;
    for (const tools::Finding& finding : report.findings) {
        std::string line = tools::FormatFinding(finding);
        // A clash names two files, as in "Examples.PM2:3: ... (KeyWords.PM2:5)", so the folder is
        // removed wherever it occurs and not just at the front. The search ends because each pass
        // shortens the line; an empty path would be found forever.
        for (std::size_t at; (at = line.find(folder.Path())) != std::string::npos;)
            line.erase(at, folder.Path().size());
        lines.push_back(line);
    }
    // The summary is the last element, so a run without findings gives a list of one line, and one
    // comparison covers findings, order and counts.
    lines.push_back(tools::FormatSummary(report));
    return lines;
}

// Patterns match by the words they hold, whatever their order: where*are*you catches "is it
// raining where you are".
TEST(CheckExamples, names_the_topic_and_the_pattern_line_that_catch_an_example) {
    struct Case {
        const char* name;
        const char* examples;
        std::vector<std::string> expected;  // findings, then the summary
    };
    // "how old are you" also holds the words of how*are*you, yet it counts as reaching topic 6
    // alone, because how*old*are*you contains that shorter pattern. "is it raining where you are"
    // is a real clash, as neither raining nor where*are*you contains the other. A trailing
    // semicolon adds an empty example, so "hello;good evening;" counts as three and gives 1 of 3.
    // Lines with a bad number add nothing to the total, while the example for topic 9 does count,
    // as 0 of 1.
    const Case cases[] = {
        {"every example reaches only its topic",
         "Examples\r\n6 = how old are you?;Your age?\r\n4 = how are you\r\n",
         {"5 topics, 7 answer lists, 5 reactions: 0 errors, 0 warnings; examples reaching only "
          "their topic: 3 of 3 (100%)"}},
        {"a clash names the example's line and the pattern's line",
         "Examples\r\n\r\n8 weather = is it raining where you are\r\n",
         {"Examples.PM2:3: warning: \"is it raining where you are\" also reaches topic 7 (where "
          "from) through pattern where*are*you (KeyWords.PM2:5)",
          "5 topics, 7 answer lists, 5 reactions: 0 errors, 1 warning; examples reaching only "
          "their topic: 0 of 1 (0%)"}},
        {"a topic without a name is named by its first pattern",
         "6 = your age and the weather;how old are you\r\n",
         {"Examples.PM2:1: warning: \"your age and the weather\" also reaches topic 8 (rain) "
          "through pattern weather (KeyWords.PM2:6)",
          "5 topics, 7 answer lists, 5 reactions: 0 errors, 1 warning; examples reaching only "
          "their topic: 1 of 2 (50%)"}},
        {"an example that misses its topic is told what it reaches instead",
         "3 = how are you;your age\r\n",
         {"Examples.PM2:1: warning: \"how are you\" reaches topic 4 (how are you) instead of "
          "topic 3 (greetings) through pattern how*are*you (KeyWords.PM2:3)",
          "Examples.PM2:1: warning: \"your age\" reaches topic 6 (age) instead of topic 3 "
          "(greetings) through pattern your*age (KeyWords.PM2:4)",
          "5 topics, 7 answer lists, 5 reactions: 0 errors, 2 warnings; examples reaching only "
          "their topic: 0 of 2 (0%)"}},
        {"an example that matches nothing",
         "3 = hello;good evening;\r\n",
         {"Examples.PM2:1: warning: \"good evening\" reaches no topic: the robot answers it "
          "from list 1",
          "Examples.PM2:1: warning: \"\" reaches no topic: the robot answers it from list 1",
          "5 topics, 7 answer lists, 5 reactions: 0 errors, 2 warnings; examples reaching only "
          "their topic: 1 of 3 (33%)"}},
        {"an example for a topic without patterns",
         "9 = tell me a joke\r\n",
         {"Examples.PM2:1: error: topic 9 has no patterns in the keyword file: no example can "
          "reach it",
          "5 topics, 7 answer lists, 5 reactions: 1 error, 0 warnings; examples reaching only "
          "their topic: 0 of 1 (0%)"}},
        {"topics that truly fit as well are named after also",
         "8 also 7 = rain where you are?;is it raining where you are\r\n"
         "7 also 3, 8 = hello, where are you in this rain\r\n",
         {"5 topics, 7 answer lists, 5 reactions: 0 errors, 0 warnings; examples reaching only "
          "their topic: 3 of 3 (100%)"}},
        {"also does not excuse missing the topic",
         "8 also 7 = where are you\r\n",
         {"Examples.PM2:1: warning: \"where are you\" reaches topic 7 (where from) instead of "
          "topic 8 (rain) through pattern where*are*you (KeyWords.PM2:5)",
          "5 topics, 7 answer lists, 5 reactions: 0 errors, 1 warning; examples reaching only "
          "their topic: 0 of 1 (0%)"}},
        {"numbers that are not topics",
         "x = hello\r\n1001 = hello\r\n3 also y = hello\r\n3 = hello\r\n",
         {"Examples.PM2:1: error: 'x' is not a valid integer value: the examples of this line "
          "are not checked",
          "Examples.PM2:2: error: '1001' is not a number from 1 to 1000: the examples of this line "
          "are not checked",
          "Examples.PM2:3: error: 'y' is not a valid integer value: the examples of this line "
          "are not checked",
          "5 topics, 7 answer lists, 5 reactions: 3 errors, 0 warnings; examples reaching only "
          "their topic: 1 of 1 (100%)"}},
        {"a file without examples",
         "Examples\r\n",
         {"5 topics, 7 answer lists, 5 reactions: 0 errors, 0 warnings; examples reaching only "
          "their topic: 0 of 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The base is the same in each case, and just the examples file differs.
        TempFolder folder;
        kTopicBase.WriteTo(folder);
        WriteBytes(folder / "Examples.PM2", c.examples);
        // Naming the field leaves the dictionary folders at their default, so the results do not
        // depend on which dictionaries a machine has installed.
        const tools::CheckReport report =
            tools::CheckKnowledgeBase(folder.Path(), tools::CheckOptions{.examples = true});
        EXPECT_EQ(FormattedFindings(report, folder), c.expected);
    }
}

// Rules are applied to an example before it is matched, so this test follows both files: the rule
// that is at fault and what it does to the examples.
TEST(CheckSubstitutions, names_rules_that_do_nothing_or_turn_an_example_away) {
    struct Case {
        const char* name;
        const char* substitutions;  // nullptr: no file
        const char* examples;
        std::vector<std::string> expected;  // findings, then the summary
    };
    // This reaches topic 6 only if r is read as "are" and u as "you". Cases built on it therefore
    // carry both rules, and their 1 of 1 shows that the odd third rule did not disturb the two
    // good ones.
    const char* const kAgeExample = "6 = how old r u\r\n";
    // Rules are compared by their words, without letter case or punctuation, so "you = You!"
    // changes nothing and "U = your" repeats u. The first rule for a short form stays in force;
    // with "your" the example would miss topic 6. In the last case "how is the weather" turns into
    // "how is the where are you": it loses weather, and it now holds the words of both how*are*you
    // and where*are*you, so it gets one warning for each of the two topics it reaches instead.
    const Case cases[] = {
        {"no file",
         nullptr,
         "6 = how old are you\r\n",
         {"5 topics, 7 answer lists, 5 reactions: 0 errors, 0 warnings; examples reaching only "
          "their topic: 1 of 1 (100%)"}},
        {"sound rules let a typed example reach its topic",
         "Short forms\r\nu = you\r\nr = are\r\nhow r u = how are you\r\n",
         kAgeExample,
         {"5 topics, 7 answer lists, 5 reactions: 0 errors, 0 warnings; examples reaching only "
          "their topic: 1 of 1 (100%)"}},
        {"a rule that changes nothing",
         "u = you\r\nr = are\r\nyou = You!\r\n",
         kAgeExample,
         {"Substitutions.PM2:3: warning: rule 'you = You!' replaces a short form by itself: it "
          "changes nothing",
          "5 topics, 7 answer lists, 5 reactions: 0 errors, 1 warning; examples reaching only "
          "their topic: 1 of 1 (100%)"}},
        {"a short form given twice",
         "u = you\r\nr = are\r\nU = your\r\n",
         kAgeExample,
         {"Substitutions.PM2:3: warning: short form 'u' is already given on line 1: this rule "
          "is ignored",
          "5 topics, 7 answer lists, 5 reactions: 0 errors, 1 warning; examples reaching only "
          "their topic: 1 of 1 (100%)"}},
        {"rules without words, too many words or blanks around the equals sign",
         "u = you\r\nr = are\r\n!! = wow\r\nhoa = how old are you\r\nthx=thanks\r\n",
         kAgeExample,
         {"Substitutions.PM2:3: warning: rule '!! = wow' is ignored: each side needs a word a "
          "message can hold",
          "Substitutions.PM2:4: warning: rule 'hoa = how old are you' has more than three words "
          "on a side",
          "Substitutions.PM2:5: warning: line is ignored: a rule needs \" = \" with a blank on "
          "each side of \"=\"",
          "5 topics, 7 answer lists, 5 reactions: 0 errors, 3 warnings; examples reaching only "
          "their topic: 1 of 1 (100%)"}},
        {"a replacement word that no pattern holds",
         "u = you\r\nr = are\r\nthx = thanks\r\n",
         kAgeExample,
         {"Substitutions.PM2:3: warning: replacement word 'thanks' of rule 'thx = thanks' is in "
          "no pattern: it helps no message find a topic",
          "5 topics, 7 answer lists, 5 reactions: 0 errors, 1 warning; examples reaching only "
          "their topic: 1 of 1 (100%)"}},
        {"a rule that turns an example away from its topic",
         "rainy = rain\r\nweather = where are you\r\n",
         "Examples\r\n8 = how is the weather\r\n",
         {"KeyWords.PM2:6: warning: pattern weather can never match: its word \"weather\" is "
          "read as \"where are you\" (Substitutions.PM2:2)",
          "Substitutions.PM2:2: warning: rule 'weather = where are you' turns example \"how is "
          "the weather\" (Examples.PM2:2) away from topic 8 (rain)",
          "Examples.PM2:2: warning: \"how is the weather\" reaches topic 4 (how are you) instead "
          "of topic 8 (rain) through pattern how*are*you (KeyWords.PM2:3)",
          "Examples.PM2:2: warning: \"how is the weather\" reaches topic 7 (where from) instead "
          "of topic 8 (rain) through pattern where*are*you (KeyWords.PM2:5)",
          "5 topics, 7 answer lists, 5 reactions: 0 errors, 4 warnings; examples reaching only "
          "their topic: 0 of 1 (0%)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        kTopicBase.WriteTo(folder);
        // A null entry writes no file at all, which differs from an empty file. That case shows
        // that a base without substitutions is sound and gets no finding.
        if (c.substitutions != nullptr)
            WriteBytes(folder / "Substitutions.PM2", c.substitutions);
        WriteBytes(folder / "Examples.PM2", c.examples);
        // Substitutions.PM2 needs no option of its own; it is picked up from the folder when it
        // exists. The examples are switched on because the warning about a rule that turns one
        // away depends on them.
        const tools::CheckReport report =
            tools::CheckKnowledgeBase(folder.Path(), tools::CheckOptions{.examples = true});
        EXPECT_EQ(FormattedFindings(report, folder), c.expected);
    }
}

// Neither case writes an examples file, so the option alone makes the difference.
TEST(CheckExamples, needs_the_examples_file_only_when_asked_to_check_it) {
    struct Case {
        const char* name;
        bool examples;
        std::vector<std::string> expected;
    };
    // When examples are asked for, the missing file is an error for the file as a whole, and the
    // summary shows 0 of 0 without a percentage, as there is nothing to divide by. When they are
    // not, the summary leaves out the part about examples.
    const Case cases[] = {
        {"asked for",
         true,
         {"Examples.PM2: error: File not found: --examples needs the examples file beside the "
          "knowledge files",
          "5 topics, 7 answer lists, 5 reactions: 1 error, 0 warnings; examples reaching only "
          "their topic: 0 of 0"}},
        {"not asked for", false, {"5 topics, 7 answer lists, 5 reactions: 0 errors, 0 warnings"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        kTopicBase.WriteTo(folder);
        const tools::CheckReport report =
            tools::CheckKnowledgeBase(folder.Path(), tools::CheckOptions{.examples = c.examples});
        EXPECT_EQ(FormattedFindings(report, folder), c.expected);
    }
}

// The warnings come from two separate steps, the pattern check and the example check, and have to
// end up in one order.
TEST(CheckExamples, orders_example_findings_after_those_of_the_knowledge_files) {
    TempFolder folder;
    // Having one topic and one reaction also pins the singular forms in the summary. The pattern
    // hello keeps topic 3 usable, so hi! costs a warning and nothing more.
    Base{"3 greetings = hello;hi!\r\n", "1 = ?\r\n2 = Again?\r\n10 = Hi!\r\n", "3 = 10\r\n"}
        .WriteTo(folder);
    WriteBytes(folder / "Examples.PM2", "3 = good day\r\n");
    const tools::CheckReport report =
        tools::CheckKnowledgeBase(folder.Path(), tools::CheckOptions{.examples = true});
    EXPECT_EQ(FormattedFindings(report, folder),
              (std::vector<std::string>{
                  "KeyWords.PM2:1: warning: pattern 'hi!' can never match: '!' is never part of "
                  "a word of a message",
                  "Examples.PM2:1: warning: \"good day\" reaches no topic: the robot answers it "
                  "from list 1",
                  "1 topic, 3 answer lists, 1 reaction: 0 errors, 2 warnings; examples reaching "
                  "only their topic: 0 of 1 (0%)",
              }));
}

// A change to the shipped patterns that lets one topic catch another's question fails here with
// the checker's own lines.
TEST(CheckExamples, every_shipped_example_reaches_only_its_topic) {
    // With the robot's dictionaries, as the program checks: typos in examples are mended where
    // the robot mends them, and every pattern word is spelt as a dictionary or a rule knows it.
    const tools::CheckReport report = tools::CheckKnowledgeBase(
        PARLO_DATA_DIR,
        tools::CheckOptions{.examples = true,
                            .dictionaryFolders = spelling::SystemDictionaryFolders()});
    // Joining the findings into one string and comparing it with "" makes a failure print each of
    // them in full.
    std::string lines;
    for (const tools::Finding& finding : report.findings)
        lines += tools::FormatFinding(finding) + "\n";
    // Stricter than the check without examples: here even a note fails the test.
    EXPECT_EQ(lines, "");
    // An example that goes astray also causes a finding, but comparing the two counts guards the
    // totals in the summary as well.
    EXPECT_EQ(report.examplesOnTopic, report.examples) << tools::FormatSummary(report);
    // This asks for three examples per topic on average. It does not show that each topic has
    // three, since one with many can make up for one with few.
    EXPECT_GE(report.examples, 3 * report.topics);
}

// Pattern words the reading never leaves in a message: a word a one-word rule replaces, and a word
// that no dictionary knows and no rule names, each at its pattern's line.
TEST(CheckPatternWords, warns_of_words_the_rules_replace_and_words_no_dictionary_knows) {
    TempFolder dictionaries;
    // The affix file names the encoding and holds no affix rules, so Hunspell knows just the word
    // forms listed in the .dic file.
    WriteBytes(dictionaries / "en_US.aff", "SET UTF-8\n");
    // The first line of a .dic file is the number of words. Hallo is listed with a capital, and
    // the pattern hallo still passes. The words "there" and "wether" are left out on purpose for
    // the warnings below, and so is "thankyou", which a rule names instead.
    WriteBytes(dictionaries / "en_US.dic",
               "9\nhow\nare\nyou\nold\nweather\nhello\nthanks\nHallo\nbitte\n");
    TempFolder folder;
    Base{
        "KeyWords\r\n"
        "3 greetings = hello;helo*there;hallo\r\n"
        "4 how are you = how*are*you;how*r*u;how*are*u*u\r\n"
        "6 age = how*old*are*you;wether\r\n"
        "7 thanks = thanks;thx;danke;bitte;thankyou\r\n",
        "1 = ?\r\n2 = Again?\r\n10 = Hi!\r\n", "3 = 10\r\n4 = 10\r\n6 = 10\r\n7 = 10\r\n"}
        .WriteTo(folder);
    WriteBytes(folder / "Substitutions.PM2",
               "Short forms\r\nu = you\r\nr = are\r\nthx = thanks\r\ndanke = thanks\r\n"
               "ty = thankyou\r\n");

    // The examples option stays off, so the folder needs no examples file and the summary ends
    // after the warnings.
    const tools::CheckReport report = tools::CheckKnowledgeBase(
        folder.Path(), tools::CheckOptions{.dictionaryFolders = {dictionaries.Path()}});
    // Only en_US was written to the folder, so de_DE is missing. That goes into a note of its own
    // and not into the findings, and so does not change the counts.
    EXPECT_EQ(report.dictionaryNote,
              "Spelling dictionary not found: de_DE; install hunspell-de-de");
    // Each different word of a pattern gets its own warning: how*r*u gives two, for r and for u,
    // while how*are*u*u gives one although u stands there twice.
    EXPECT_EQ(FormattedFindings(report, folder),
              (std::vector<std::string>{
                  "KeyWords.PM2:2: warning: pattern helo*there: no spelling dictionary knows "
                  "\"there\" (a typo? users who spell it right miss the pattern)",
                  "KeyWords.PM2:3: warning: pattern how*r*u can never match: its word \"r\" is "
                  "read as \"are\" (Substitutions.PM2:3)",
                  "KeyWords.PM2:3: warning: pattern how*r*u can never match: its word \"u\" is "
                  "read as \"you\" (Substitutions.PM2:2)",
                  "KeyWords.PM2:3: warning: pattern how*are*u*u can never match: its word \"u\" "
                  "is read as \"you\" (Substitutions.PM2:2)",
                  "KeyWords.PM2:4: warning: pattern wether: no spelling dictionary knows "
                  "\"wether\" (a typo? users who spell it right miss the pattern)",
                  "KeyWords.PM2:5: warning: pattern thx can never match: its word \"thx\" is read "
                  "as \"thanks\" (Substitutions.PM2:4)",
                  "KeyWords.PM2:5: warning: pattern danke can never match: its word \"danke\" is "
                  "read as \"thanks\" (Substitutions.PM2:5)",
                  "4 topics, 3 answer lists, 4 reactions: 0 errors, 7 warnings",
              }));

    // Without any dictionary the words are not spelling-checked, and the note says what to
    // install; the rules are checked all the same.
    TempFolder none;
    // The same base with an empty dictionary folder: the only thing that changes is what is known
    // about spelling.
    const tools::CheckReport unchecked = tools::CheckKnowledgeBase(
        folder.Path(), tools::CheckOptions{.dictionaryFolders = {none.Path()}});
    EXPECT_EQ(unchecked.dictionaryNote,
              "No spelling dictionary could be loaded (en_US, de_DE): typos are not mended; "
              "install hunspell-en-us hunspell-de-de");
    // Of the seven warnings above, the two about "there" and "wether" fall away. The five about
    // words that a rule replaces remain, as they need no dictionary.
    EXPECT_EQ(unchecked.Count(Severity::Warning), 5);
}

// These tests run the built program, so they cover what the calls above cannot: arguments, exit
// status and the two output streams.
TEST(KbcheckProgram, prints_findings_and_a_summary_and_fails_on_an_error) {
    TempFolder broken;
    // Group 4 loses its reaction, but 11+12 moves to group 3, so both lists stay in use and the
    // missing reaction is the one finding.
    Base{kKeywords, kAnswers, "3 = 10;11+12\r\n"}.WriteTo(broken);
    // Without an argument the program checks its working directory, and the file names are then
    // printed without a folder in front.
    const auto failed = testsupport::RunProgram(PARLO_KBCHECK_PROGRAM, {}, broken.Path());
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_EQ(failed.out,
              "KeyWords.PM2:3: error: group 4 has patterns but no reaction: a user who hits it "
              "gets an error instead of an answer\n"
              "2 topics, 5 answer lists, 1 reaction: 1 error, 0 warnings\n");

    // Started from the root folder, so it can pass only if the argument, and not the working
    // directory, decides which base is read.
    const auto passed = testsupport::RunProgram(PARLO_KBCHECK_PROGRAM, {PARLO_DATA_DIR}, "/");
    EXPECT_EQ(passed.exitStatus, 0) << passed.out;

    // At most one folder is accepted. Status 2 for wrong usage is kept apart from status 1 for
    // errors in a base, so a script can tell the two, and the usage text goes to the error stream.
    const auto misused = testsupport::RunProgram(PARLO_KBCHECK_PROGRAM, {"a", "b"}, "/");
    EXPECT_EQ(misused.exitStatus, 2);
    EXPECT_NE(misused.err.find("usage: parlom4t-kbcheck [DIR]"), std::string::npos);
}

TEST(KbcheckProgram, checks_the_examples_when_asked_and_fails_without_the_file) {
    TempFolder folder;
    kTopicBase.WriteTo(folder);
    // The start of the summary is the same in both runs, because the examples do not change the
    // counts of topics, lists and reactions.
    const std::string summary = "5 topics, 7 answer lists, 5 reactions: ";

    // The option can stand without a folder; the working directory is then checked, as in the run
    // without arguments.
    const auto without =
        testsupport::RunProgram(PARLO_KBCHECK_PROGRAM, {"--examples"}, folder.Path());
    EXPECT_EQ(without.exitStatus, 1);
    EXPECT_EQ(without.out,
              "Examples.PM2: error: File not found: --examples needs the examples file beside "
              "the knowledge files\n" +
                  summary + "1 error, 0 warnings; examples reaching only their topic: 0 of 0\n");

    // The first example clashes with topic 7 and the second reaches topic 8 alone, which gives 1
    // of 2.
    WriteBytes(folder / "Examples.PM2", "8 = is it raining where you are;rain\r\n");
    const auto clash =
        testsupport::RunProgram(PARLO_KBCHECK_PROGRAM, {"--examples", folder.Path()}, "/");
    // Only errors make the program fail. A script that must also stop on warnings has to read the
    // output.
    EXPECT_EQ(clash.exitStatus, 0) << "a clash is a warning";
    // With a folder argument the path appears twice in the line, once before the examples file and
    // once before the keyword file. Both must be complete, so the output is compared without
    // removing the folder.
    EXPECT_EQ(clash.out,
              folder.Path() +
                  "Examples.PM2:1: warning: \"is it raining where you are\" also reaches topic 7 "
                  "(where from) through pattern where*are*you (" +
                  folder.Path() + "KeyWords.PM2:5)\n" + summary +
                  "0 errors, 1 warning; examples reaching only their topic: 1 of 2 (50%)\n");

    // Giving the option twice counts as wrong usage, even though the folder holds a base that can
    // be checked.
    const auto twice =
        testsupport::RunProgram(PARLO_KBCHECK_PROGRAM, {"--examples", "--examples"}, folder.Path());
    EXPECT_EQ(twice.exitStatus, 2);
    // A misspelt option must not be taken for the name of a folder, which would end in status 1
    // with missing files. The error text has to name the right spelling.
    const auto unknown = testsupport::RunProgram(PARLO_KBCHECK_PROGRAM, {"--example"}, "/");
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_NE(unknown.err.find("--examples"), std::string::npos);
}

}  // namespace
