// What users tell about themselves, kept in their facts file: told, used after a restart,
// replaced, forgotten, isolated per user, and a file that cannot be written.
#include "app/factsfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "app/privatereply.h"
#include "app/replytrace.h"
#include "app/userfiles.h"
#include "engine/knowledgebase.h"
#include "profiles/profilefile.h"
#include "tests/support/scriptedfiles.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::TempFolder;
using testsupport::WriteBytes;

// Follows facts from a user's message into that user's file and back into later answers. Say sends
// one message through ReplyWithMemory with the used-answer flags wiped; the facts file persists
// between calls and is the only place where a name can survive. FactsOf reads the file's raw
// bytes, line ends included, and one test writes the file by hand instead. The last test makes
// file opening fail and checks the notes and the answers.
class FactsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The {name} at the end catches the rest of the message as the fact "name", spaces
        // included: "My name is Ann Marie" gives "Ann Marie".
        knowledge.AddKeyword(5, "my*name*is*{name}");
        knowledge.AddKeyword(6, "whats*my*name");
        knowledge.AddAnswer(1, "What?");
        knowledge.AddAnswer(2, "Again?");
        knowledge.AddAnswer(10, "Hi [USER:name], I'm [NAME]!");
        knowledge.AddAnswer(30, "You haven't told me, [USER].");
        knowledge.AddAnswer(31, "You're [USER:name]!");
        knowledge.SetReaction(5, "10");
        // List 31 carries the condition "name": it is used once that fact is known, and until then
        // list 30 answers. The same question thus shows whether the fact was found.
        knowledge.SetReaction(6, "30;31?name");
    }

    std::string Say(const std::string& nick, const std::string& message,
                    engine::ReplyTrace* trace = nullptr, const app::FileWrites& writes = {}) {
        flags.Clear();  // every answer as a first reaction
        // The cleared flags are saved over the user's stored ones, so neither memory nor disk
        // holds an answer as already used when the reply is drawn. The facts are left as they are.
        app::LoadUserMemory(base.Path(), nick, flags);
        flags.Clear();
        app::SaveUserMemory(base.Path(), nick, flags);
        return app::ReplyWithMemory(knowledge, flags, profile, base.Path(), nick, message, trace,
                                    writes);
    }

    std::string FactsOf(const std::string& nick) {
        return testsupport::ReadBytes(app::UserFactsPath(base.Path(), nick));
    }

    TempFolder base;
    engine::KnowledgeBase knowledge;
    engine::UsedFlags flags;
    // Nothing here writes this bot.ini, so [NAME] in an answer comes out as the default, Parlomat.
    profiles::Profile profile{base / "bot.ini"};
};

TEST_F(FactsFileTest, a_told_fact_is_written_read_back_replaced_and_kept_per_user) {
    EXPECT_EQ(Say("ann", "whats my name"), "You haven't told me, ann.");
    EXPECT_FALSE(std::filesystem::exists(app::UserFactsPath(base.Path(), "ann")));

    EXPECT_EQ(Say("ann", "My name is Ann Marie"), "Hi Ann Marie, I'm Parlomat!");
    EXPECT_EQ(FactsOf("ann"), "name = Ann Marie\r\n");
    // Another knowledge base object and fresh flags: as after a restart.
    EXPECT_EQ(Say("ann", "whats my name"), "You're Ann Marie!");

    EXPECT_EQ(Say("ann", "my name is Annie"), "Hi Annie, I'm Parlomat!");
    EXPECT_EQ(FactsOf("ann"), "name = Annie\r\n");

    // bob cannot tell ann's name: only the sender's own facts change.
    EXPECT_EQ(Say("bob", "my name is ann"), "Hi ann, I'm Parlomat!");
    EXPECT_EQ(FactsOf("ann"), "name = Annie\r\n");
    EXPECT_EQ(Say("bob", "whats my name"), "You're ann!");

    // Saving an empty set is how facts are forgotten: the file then reads as empty, and the
    // question falls back to list 30.
    app::SaveUserFacts(base.Path(), "ann", engine::UserFacts{});
    EXPECT_EQ(FactsOf("ann"), "");
    EXPECT_EQ(Say("ann", "whats my name"), "You haven't told me, ann.");
}

TEST_F(FactsFileTest, a_file_edited_by_hand_cannot_bring_control_bytes_into_an_answer) {
    app::LoadUserMemory(base.Path(), "ann", flags);
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and D, C and C are such digits. In IRC \x01 marks a CTCP request and CR ends a command, so
    // both must be gone from the answer. The lone CR does not end the fact's line, so the text
    // after it stays part of the name; the line without an equals sign is passed over.
    WriteBytes(app::UserFactsPath(base.Path(), "ann"),
               "name = Ann\x01"
               "DCC\x01\rPRIVMSG #x :y\r\nbroken line\r\n");
    EXPECT_EQ(Say("ann", "whats my name"), "You're AnnDCCPRIVMSG #x :y!");
}

TEST_F(FactsFileTest, the_trace_tells_what_was_remembered_and_filled) {
    engine::ReplyTrace trace;
    Say("ann", "my name is Sam", &trace);
    const std::vector<std::string> lines = app::TraceLines("my name is Sam", trace);
    ASSERT_GE(lines.size(), 2u);
    // The trace ends with what was stored and then what was filled in, since the answer uses the
    // very fact that the same message told.
    EXPECT_EQ(lines[lines.size() - 2], "# remembered: name = Sam");
    EXPECT_EQ(lines.back(), "# filled: [USER:name] = Sam");
    ASSERT_EQ(trace.known.size(), 1u);
    EXPECT_EQ(trace.known[0], (engine::UserFacts::Fact{"name", "Sam"}));
}

TEST_F(FactsFileTest, a_file_that_cannot_be_written_is_told_once_and_the_answer_goes_on) {
    app::LoadUserMemory(base.Path(), "ann", flags);
    testsupport::ScriptedFiles files;
    std::vector<std::string> told;
    app::UnwritableFiles unwritable;
    const app::FileWrites writes(
        files.Calls(), [&](const std::string& path, const std::string& reason) {
            // Note returns an empty text for a file it has already reported, so told grows once
            // per file.
            if (std::string note = unwritable.Note(path, reason); !note.empty())
                told.push_back(note);
        });
    std::size_t toldAfterFirst = 0;
    for (int i = 0; i < 2; ++i) {
        // Scripts the results of the coming opens: two succeed, then four fail for lack of disk
        // space. It is set again in each round, so that the second message meets the same
        // failures.
        files.openErrors = {0, 0, ENOSPC, ENOSPC, ENOSPC, ENOSPC};
        flags.Clear();
        // The answer uses the new name although it cannot be stored: Sam in the first round, Max
        // in the second.
        EXPECT_EQ(
            app::ReplyWithMemory(knowledge, flags, profile, base.Path(), "ann",
                                 i == 0 ? "my name is Sam" : "my name is Max", nullptr, writes),
            i == 0 ? "Hi Sam, I'm Parlomat!" : "Hi Max, I'm Parlomat!");
        if (i == 0)
            toldAfterFirst = told.size();
    }
    EXPECT_EQ(told.size(), toldAfterFirst);  // once per file, not once per message
    // Other files of this user may fail and be reported as well, so the notes that name the facts
    // file are counted by themselves.
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [](const std::string& note) {
                                return note.find("facts.PM2") != std::string::npos;
                            }),
              1);
    // The failed write leaves no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(app::UserFactsPath(base.Path(), "ann")));
}

}  // namespace
