// The chat console: sessions driven in-process through RunChat and the real program driven
// through pipes, against a small knowledge base of greetings, age and persona topics.
#include "tools/chatconsole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "tests/support/childprocess.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;
using Lines = std::vector<std::string>;

// Group 3 greets (list 10), group 4 asks the age (list 11, or 11 and 12), group 5 asks for the
// sex (list 13, a placeholder), group 6 is a greeting with umlauts and sharp s (list 14, the
// same bytes in Windows-1252), group 7 has no reaction at all, group 8 asks how the robot is
// (list 15), a question that the age question holds all the words of.
const Lines kGreeting = {"Hello!", "Hi there!"};
const Lines kRepeat = {"We talked about that already."};
const Lines kNoMatch = {"I don't understand.", "What do you mean?"};
const Lines kAge = {"I am 18 years old.", "I am 18 years old. And how old are you?"};

// The trace and answer of a greeting new to the user, and of a greeting raised again.
const std::vector<Lines> kNewGreetingTraced = {
    {"# normalised: \"hello\""},
    {"# candidates: 3 (hello)"},
    {"# dropped as already reacted to: none"},
    {"# picked: group 3"},
    {"# alternative: 10"},
    {"# answer lists: 10"},
    kGreeting,
};
const std::vector<Lines> kRepeatedGreetingTraced = {
    {"# normalised: \"hello\""},
    {"# candidates: 3 (hello)"},
    {"# dropped as already reacted to: none"},
    {"# picked: group 3, reacted to before: answered from list 2"},
    {"# answer lists: 2"},
    kRepeat,
};

std::vector<Lines> Then(std::vector<Lines> first, const std::vector<Lines>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void WriteKnowledge(const TempFolder& folder, bool withListOne = true) {
    WriteBytes(folder / "KeyWords.PM2",
               "KeyWords\r\n"
               "3 greeting = hello;hi;good*morning\r\n"
               "4 age = how*old*are*you;your*age\r\n"
               "5 sex = boy*or*girl\r\n"
               "6 southern greeting = gr\xFC\xDF*dich\r\n"
               "7 silence = quiet\r\n"
               "8 how are you = how*are*you\r\n");
    WriteBytes(folder / "Answers.PM2",
               std::string("Answers\r\n") +
                   (withListOne ? "1 = I don't understand.;What do you mean?\r\n" : "") +
                   "2 = We talked about that already.\r\n"
                   "10 = Hello!;Hi there!\r\n"
                   "11 = I am [AGE] years old.\r\n"
                   "12 = And how old are you?\r\n"
                   "13 = I am [SEX].\r\n"
                   "14 = Gr\xFC\xDF Gott!\r\n"
                   "15 = Fine, thanks.\r\n");
    WriteBytes(folder / "Reactions.PM2",
               "Reactions\r\n"
               "3 = 10\r\n"
               "4 = 11;11+12\r\n"
               "5 = 13\r\n"
               "6 = 14\r\n"
               "8 = 15\r\n");
}

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Each output line must be one of the texts allowed for it (a single text: exactly that one).
// The answers are drawn at random, so the checks name the list an answer may come from.
void ExpectLines(const std::string& output, const std::vector<Lines>& allowed) {
    const Lines lines = SplitLines(output);
    ASSERT_EQ(lines.size(), allowed.size()) << output;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(std::find(allowed[i].begin(), allowed[i].end(), lines[i]), allowed[i].end())
            << "line " << i + 1 << ": \"" << lines[i] << "\"\n"
            << output;
    }
}

struct Session {
    int status;
    std::string out;
    std::string err;
};

Session Chat(tools::ChatOptions options, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = tools::RunChat(options, in, out, err);
    return {status, out.str(), err.str()};
}

// One message with --trace, the persona from profilePath when it is not empty.
Session TracedChat(const TempFolder& knowledge, const std::string& profilePath,
                   const std::string& message) {
    tools::ChatOptions options;
    options.knowledgeDir = knowledge.Path();
    options.trace = true;
    options.profilePath = profilePath;
    return Chat(options, message + "\n");
}

TEST(ChatConsole, sessions_answer_like_the_robot_with_memory_and_commands) {
    TempFolder knowledge;
    WriteKnowledge(knowledge);
    TempFolder profiles;
    WriteBytes(profiles / "male.ini", "[Person]\r\nSex=0\r\nAge=42\r\n");

    struct Case {
        const char* name;
        std::string profile;  // file name in the profiles folder, or empty for none
        std::string input;
        std::vector<Lines> output;
    };
    const Case cases[] = {
        {"a greeting is answered from its list, the repeat from list 2, and /forget resets it",
         "",
         "hello\nhello\n/forget\nhello\n",
         {kGreeting, kRepeat, {"(forgot every topic and fact of user)"}, kGreeting}},
        {"a topic reacted to before gives way to a new one in the same message",
         "",
         "hello\nHow old are you? Hello!\nhi\n",
         {kGreeting, kAge, kRepeat}},
        {"a message matching nothing is answered from list 1",
         "",
         "what a lovely day\n",
         {kNoMatch}},
        {"CR LF line ends and empty lines are no messages",
         "",
         "hello\r\n\r\n\nhello\r\n",
         {kGreeting, kRepeat}},
        {"/quit ends the session before the next line", "", "hello\n/quit\nhello\n", {kGreeting}},
        {"an unknown command is named and the session goes on",
         "",
         "/help\nhello\n",
         {{"(unknown command /help: /forget or /quit)"}, kGreeting}},
        {"UTF-8 typed text matches Windows-1252 keywords and the answer comes back as UTF-8",
         "",
         "gr\xC3\xBC\xC3\x9F dich\n",
         {{"Gr\xC3\xBC\xC3\x9F Gott!"}}},
        {"the persona comes from the profile and shows as UTF-8",
         "male.ini",
         "boy or girl?\nhow old are you\n",
         {{"I am m\xC3\xA4nnlich."},
          {"I am 42 years old.", "I am 42 years old. And how old are you?"}}},
        {"without a profile every persona value is its default",
         "",
         "boy or girl?\n",
         {{"I am weiblich."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tools::ChatOptions options;
        options.knowledgeDir = knowledge.Path();
        if (!c.profile.empty())
            options.profilePath = profiles / c.profile;
        const Session session = Chat(options, c.input);
        EXPECT_EQ(session.status, 0);
        EXPECT_EQ(session.err, "");
        ExpectLines(session.out, c.output);
    }
}

TEST(ChatConsole, trace_tells_candidates_dropped_topics_pick_and_lists_before_each_answer) {
    TempFolder knowledge;
    WriteKnowledge(knowledge);
    tools::ChatOptions options;
    options.knowledgeDir = knowledge.Path();
    options.trace = true;

    const Session session = Chat(options,
                                 "Hello!\nhello\nHello, how old are you?\nnothing, "
                                 "really\nbe quiet\n");
    EXPECT_EQ(session.status, 0);
    // The only candidate stays even though it was reacted to.
    ExpectLines(session.out,
                Then(Then(kNewGreetingTraced, kRepeatedGreetingTraced),
                     {
                         {"# normalised: \"hello how old are you\""},
                         {"# candidates: 3 (hello), 4 (how*old*are*you); shadowed: how*are*you"},
                         {"# dropped as already reacted to: 3"},
                         {"# picked: group 4"},
                         {"# alternative: 11", "# alternative: 11+12"},
                         {"# answer lists: 11", "# answer lists: 11, 12"},
                         kAge,
                         {"# normalised: \"nothing really\""},
                         {"# candidates: none: answered from list 1"},
                         {"# answer lists: 1"},
                         kNoMatch,
                         // group 7 has no reaction: the trace stops where the reply failed
                         {"# normalised: \"be quiet\""},
                         {"# candidates: 7 (quiet)"},
                         {"# dropped as already reacted to: none"},
                         {"# picked: group 7"},
                         {"# alternative: (empty)"},
                         {"*** '' is not a valid integer value"},
                     }));
}

TEST(ChatConsole, trace_names_the_pattern_behind_each_candidate_and_the_shadowed_ones) {
    TempFolder knowledge;
    WriteKnowledge(knowledge);
    TempFolder profiles;
    WriteBytes(profiles / "every-match.ini", "[Misc]\r\nSpecificPatternsWin=FALSE\r\n");
    WriteBytes(profiles / "specific.ini", "[Misc]\r\nSpecificPatternsWin=TRUE\r\n");

    struct Case {
        const char* name;
        std::string profile;  // file name in the profiles folder, or empty for none
        const char* message;
        const char* candidates;  // the trace's candidates line
    };
    const Case cases[] = {
        {"the default lets the age question win", "", "How old are you, your age?",
         "# candidates: 4 (how*old*are*you), 4 (your*age); shadowed: how*are*you"},
        {"the setting TRUE does the same", "specific.ini", "how old are you",
         "# candidates: 4 (how*old*are*you); shadowed: how*are*you"},
        {"the setting off keeps every matching pattern", "every-match.ini", "how old are you",
         "# candidates: 4 (how*old*are*you), 8 (how*are*you)"},
        {"nothing more specific shadows nothing", "", "hi, how are you?",
         "# candidates: 3 (hi), 8 (how*are*you)"},
        {"patterns show as UTF-8", "", "Gr\xC3\xBC\xC3\x9F dich",
         "# candidates: 6 (gr\xC3\xBC\xC3\x9F*dich)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Session session =
            TracedChat(knowledge, c.profile.empty() ? "" : profiles / c.profile, c.message);
        EXPECT_EQ(session.status, 0);
        const Lines lines = SplitLines(session.out);
        ASSERT_GE(lines.size(), 2u) << session.out;
        EXPECT_EQ(lines[1], c.candidates);
    }
}

// The trace shows the words that were matched when short forms or repairs changed them, and the
// profile's RepairTypos decides about typos.
TEST(ChatConsole, trace_shows_how_a_typed_line_was_read) {
    TempFolder knowledge;
    WriteKnowledge(knowledge);
    WriteBytes(knowledge / "Substitutions.PM2", "Short forms\r\nu = you\r\nr = are\r\n");
    TempFolder profiles;
    WriteBytes(profiles / "no-repairs.ini", "[Misc]\r\nRepairTypos=FALSE\r\n");

    struct Case {
        const char* name;
        std::string profile;  // file name in the profiles folder, or empty for none
        const char* message;
        Lines traced;  // the trace lines after the normalised one, up to the candidates
    };
    const Case cases[] = {
        {"short forms",
         "",
         "How old r u?",
         {"# read as: how old are you (r -> are, u -> you)",
          "# candidates: 4 (how*old*are*you); shadowed: how*are*you"}},
        {"a stretched word", "", "hiii", {"# read as: hi (hiii -> hi)", "# candidates: 3 (hi)"}},
        {"a typo", "", "helloo", {"# read as: hello (helloo -> hello)", "# candidates: 3 (hello)"}},
        {"no typo repairs",
         "no-repairs.ini",
         "helloo",
         {"# candidates: none: answered from list 1"}},
        {"nothing to read otherwise", "", "hello", {"# candidates: 3 (hello)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Session session =
            TracedChat(knowledge, c.profile.empty() ? "" : profiles / c.profile, c.message);
        EXPECT_EQ(session.status, 0);
        const Lines lines = SplitLines(session.out);
        ASSERT_GT(lines.size(), c.traced.size()) << session.out;
        EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 1 + c.traced.size()), c.traced);
    }
}

TEST(ChatConsole, a_failed_reply_is_one_error_line_and_the_next_line_is_answered) {
    TempFolder knowledge;
    WriteKnowledge(knowledge, /*withListOne=*/false);
    TempFolder home;

    struct Case {
        const char* name;
        bool trace;
        std::vector<Lines> output;
    };
    const Case cases[] = {
        {"plain", false, {{"*** List index out of bounds (0)"}, kGreeting}},
        {"traced", true,
         Then({{"# normalised: \"what now\""},
               {"# candidates: none: answered from list 1"},
               {"# answer lists: 1"},
               {"*** List index out of bounds (0)"}},
              kNewGreetingTraced)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tools::ChatOptions options;
        options.knowledgeDir = knowledge.Path();
        options.homeDir = home / c.name;
        options.nick = c.name;
        options.trace = c.trace;
        const Session session = Chat(options, "what now\nhello\n");
        EXPECT_EQ(session.status, 0);
        ExpectLines(session.out, c.output);
        // The failed message is not in the conversation log: only the answered one.
        const Lines log = platform::SplitTextLines(
            ReadBytes(options.homeDir + "/" + c.name + "/" + c.name + ".log"));
        ASSERT_EQ(log.size(), 2u);
        EXPECT_NE(log[0].find(std::string("] <") + c.name + "> hello"), std::string::npos);
    }
}

TEST(ChatConsole, home_folder_keeps_memory_and_logs_across_sessions_like_the_robot) {
    TempFolder knowledge;
    WriteKnowledge(knowledge);
    TempFolder root;
    WriteBytes(root / "robot.ini", "[IRC]\r\nNickName=Mia\r\n");
    const std::string home = root / "not/yet/there";

    tools::ChatOptions options;
    options.knowledgeDir = knowledge.Path();
    options.homeDir = home;
    options.nick = "ann";
    options.profilePath = root / "robot.ini";

    Session first = Chat(options, "hello\nwhat a lovely day\n");
    EXPECT_EQ(first.status, 0);
    ExpectLines(first.out, {kGreeting, kNoMatch});

    // Memory: 100 lines, the greeting topic marked.
    const Lines memory = platform::SplitTextLines(ReadBytes(home + "/ann/memory.PM2"));
    ASSERT_EQ(memory.size(), 100u);
    EXPECT_EQ(memory[2], "1");
    EXPECT_EQ(std::count(memory.begin(), memory.end(), "1"), 1);
    // The message nothing matched, as the robot records it.
    EXPECT_EQ(ReadBytes(home + "/UnknownReply.log"), "what a lovely day\r\n");

    // A later session remembers, and its log lines are appended.
    Session second = Chat(options, "hello\n");
    ExpectLines(second.out, {kRepeat});

    const std::string logBytes = ReadBytes(home + "/ann/ann.log");
    const Lines log = platform::SplitTextLines(logBytes);
    ASSERT_EQ(log.size(), 6u) << logBytes;
    const Lines answers = SplitLines(first.out + second.out);
    const char* queries[] = {"hello", "what a lovely day", "hello"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(queries[i]);
        EXPECT_TRUE(log[2 * i].starts_with("[")) << log[2 * i];
        EXPECT_TRUE(log[2 * i].ends_with(std::string("] <ann> ") + queries[i])) << log[2 * i];
        EXPECT_TRUE(log[2 * i + 1].ends_with("] <Mia> " + answers[i])) << log[2 * i + 1];
    }
    EXPECT_EQ(std::count(logBytes.begin(), logBytes.end(), '\r'), 6);
}

TEST(ChatConsole, start_problems_are_told_on_the_error_stream) {
    TempFolder knowledge;
    WriteKnowledge(knowledge);
    TempFolder partial;
    WriteKnowledge(partial);
    std::remove((partial / "Reactions.PM2").c_str());

    struct Case {
        const char* name;
        std::string knowledgeDir;
        std::string profile;
        int status;
        std::string errPart;
        std::vector<Lines> output;
    };
    const Case cases[] = {
        {"a profile named but missing ends the console before anything is read",
         knowledge.Path(),
         knowledge / "nosuch.ini",
         2,
         "no profile file " + knowledge / "nosuch.ini",
         {}},
        {"a knowledge file that does not load is told and what loaded still answers",
         partial.Path(),
         "",
         0,
         partial / "Reactions.PM2" +
             ": File not found; going on with what was loaded (check the files with "
             "parlom4t-kbcheck)\n",
         // the keywords loaded, so the greeting matches but has no reaction to answer with
         {kNoMatch, {"*** no reaction for group 3: Reactions.PM2 was not loaded"}}},
        {"a folder without a keyword file is no knowledge folder",
         partial / "nosuch",
         "",
         1,
         "no knowledge base here: " + partial / "nosuch/KeyWords.PM2" + " is missing",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tools::ChatOptions options;
        options.knowledgeDir = c.knowledgeDir;
        options.profilePath = c.profile;
        const Session session = Chat(options, "what a lovely day\nhello\n");
        EXPECT_EQ(session.status, c.status);
        EXPECT_NE(session.err.find(c.errPart), std::string::npos) << session.err;
        EXPECT_EQ(std::count(session.err.begin(), session.err.end(), '\n'), 1) << session.err;
        ExpectLines(session.out, c.output);
    }
}

// The program itself, run in a folder as an author runs it, fed and read through pipes, with a
// temporary folder of the test's choosing for its scratch folder.
testsupport::ProgramResult RunChatProgram(const std::string& folder, const std::string& tmpdir,
                                          const std::vector<std::string>& arguments,
                                          const std::string& input) {
    return testsupport::RunProgram(PARLO_CHAT_PROGRAM, arguments, folder, input,
                                   {{"TMPDIR", tmpdir}});
}

TEST(ChatProgram, runs_in_the_knowledge_folder_through_pipes_and_leaves_no_scratch_folder) {
    TempFolder knowledge;
    WriteKnowledge(knowledge);
    WriteBytes(knowledge / "robot.ini", "[Person]\r\nSex=0\r\n");
    TempFolder tmpdir;  // the program's temporary folder, where its scratch folder goes
    TempFolder outside;

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::vector<Lines> output;
        std::string errPart;
        std::string tmpdir = "";  // the program's temporary folder when not the shared one
    };
    const Case cases[] = {
        {"a scripted session with the trace",
         {"--trace"},
         "hello\nhello\n/forget\nhello\n",
         0,
         Then(Then(Then(kNewGreetingTraced, kRepeatedGreetingTraced),
                   {{"(forgot every topic and fact of user)"}}),
              kNewGreetingTraced),
         ""},
        {"a profile, a nick and a home folder",
         {"--profile", "robot.ini", "--nick", "ann", "--home", outside / "home"},
         "boy or girl\nhello\n",
         0,
         {{"I am m\xC3\xA4nnlich."}, kGreeting},
         ""},
        {"a bad argument", {"--nick"}, "hello\n", 2, {}, "--nick needs a value"},
        {"an unknown argument", {"--verbose"}, "hello\n", 2, {}, "usage: parlom4t-chat"},
        // Shows that the scratch folder is made under TMPDIR, where the check below looks.
        {"a temporary folder that is not there",
         {},
         "hello\n",
         1,
         {},
         "no temporary folder",
         outside / "gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ProgramResult run = RunChatProgram(
            knowledge.Path(), c.tmpdir.empty() ? tmpdir.Path() : c.tmpdir, c.arguments, c.input);
        EXPECT_EQ(run.exitStatus, c.status) << run.err;
        ExpectLines(run.out, c.output);
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
        EXPECT_EQ(tmpdir.Entries(), Lines{}) << "the scratch folder was left behind";
    }
    // The home folder run kept ann's files: two log lines for each of the two messages.
    EXPECT_EQ(platform::SplitTextLines(ReadBytes(outside / "home/ann/ann.log")).size(), 4u);
    EXPECT_EQ(platform::SplitTextLines(ReadBytes(outside / "home/ann/memory.PM2")).size(), 100u);
    // Nothing was written into the knowledge folder.
    EXPECT_EQ(knowledge.Entries(),
              (Lines{"Answers.PM2", "KeyWords.PM2", "Reactions.PM2", "robot.ini"}));
}

}  // namespace
