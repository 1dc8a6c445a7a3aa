// The checker's findings on captures and user facts, and examples that prove captures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tempfolder.h"
#include "tools/knowledgecheck.h"

namespace {

using testsupport::TempFolder;
using testsupport::WriteBytes;

std::vector<std::string> Findings(const tools::CheckReport& report) {
    std::vector<std::string> lines;
    for (const tools::Finding& finding : report.findings)
        lines.push_back(tools::FormatFinding(finding));
    return lines;
}

TEST(CheckFacts, reports_misplaced_captures_facts_nobody_tells_and_facts_nobody_uses) {
    TempFolder folder;
    // The first two patterns end in a capture and are sound. In my*{home}*is the capture stands in
    // the middle, so this one pattern gives two warnings: one for the brace as a character, one
    // for its position.
    WriteBytes(folder / "KeyWords.PM2",
               "5 = my*name*is*{name};i*am*{age#};my*{home}*is\r\n6 = whats*my*name\r\n");
    WriteBytes(folder / "Answers.PM2",
               "1 = What?\r\n2 = Again?\r\n10 = Hi [USER:name] [USER]!\r\n30 = No.\r\n"
               "31 = You're [USER:name], [USER:nick|you]!\r\n");
    WriteBytes(folder / "Reactions.PM2", "5 = 10\r\n6 = 30;31?name;30?hobby\r\n");
    // The first example leaves name=Sam, as it says, and so proves that capture. The second
    // expects age=20 while its text gives 19, so it is reported itself and i*am*{age#} still
    // counts as unproven.
    WriteBytes(folder / "Examples.PM2",
               "5 = my name is Sam => name=Sam;i am 19 => age=20\r\n6 = whats my name\r\n");
    const tools::CheckReport report =
        tools::CheckKnowledgeBase(folder.Path(), tools::CheckOptions{true});
    const std::string k = folder / "KeyWords.PM2";
    const std::string a = folder / "Answers.PM2";
    const std::string r = folder / "Reactions.PM2";
    const std::string e = folder / "Examples.PM2";
    // The order is part of the expectation: keywords, answers, reactions, then examples.
    const std::vector<std::string> expected = {
        k + ":1: warning: pattern 'my*{home}*is' can never match: '{' is never part of a word of "
            "a message",
        k + ":1: warning: pattern 'my*{home}*is': a capture is the last item of its pattern, "
            "after a pattern word, and names a fact in letters only ({name} or {age#}): this "
            "pattern never matches",
        k + ":1: note: fact 'age' is captured but no answer uses [USER:age] and no reaction asks "
            "for it",
        k +
            ":1: warning: no example proves the capture of pattern i*am*{age#}: add one such as "
            "\"5 = my name is Sam => name=Sam\" to " +
            e,
        a + ":5: warning: [USER:nick] is a fact that no pattern captures: no user can ever tell it",
        r + ":2: warning: condition '?hobby' of alternative '30?hobby' needs a fact that no "
            "pattern captures: it never holds",
        e + ":1: warning: \"i am 19\" leaves the robot knowing age=19 instead of age=20",
    };
    EXPECT_EQ(Findings(report), expected);
    // Problems with captures and facts are warnings or notes, so they leave the error count at
    // zero.
    EXPECT_EQ(report.Count(tools::Severity::Error), 0);
}

}  // namespace
