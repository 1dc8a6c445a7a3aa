// A knowledge base that loaded only in part: which files are missing, and the cause told for a
// reply they cost instead of the bare conversion error.
#include "app/knowledgegaps.h"

#include <gtest/gtest.h>

#include "platform/randomsource.h"

namespace {

using Files = std::vector<std::string>;

// The knowledge files load in a fixed order, so the name of the one that failed is enough to tell
// what is missing: that file and its successors. The second test combines such a list with the
// trace of a failed reply, and expects ReplyGapCause to name the file that the reply needed.
TEST(FilesNotLoaded, are_the_failed_file_and_every_one_after_it) {
    EXPECT_EQ(app::FilesNotLoaded("KeyWords.PM2"),
              (Files{"KeyWords.PM2", "Answers.PM2", "Reactions.PM2", "Substitutions.PM2"}));
    EXPECT_EQ(app::FilesNotLoaded("Reactions.PM2"), (Files{"Reactions.PM2", "Substitutions.PM2"}));
    EXPECT_EQ(app::FilesNotLoaded("Substitutions.PM2"), Files{"Substitutions.PM2"});
    // Only the file name at the end of a path counts.
    EXPECT_EQ(app::FilesNotLoaded("/srv/kb/Reactions.PM2"),
              (Files{"Reactions.PM2", "Substitutions.PM2"}));
    // An empty or unknown name gives an empty list, not the full one.
    EXPECT_EQ(app::FilesNotLoaded(""), Files{});
    EXPECT_EQ(app::FilesNotLoaded("Other.PM2"), Files{});
}

TEST(ReplyGapCause, names_the_missing_file_behind_a_failed_reply) {
    struct Case {
        const char* name;
        bool answers;    // Answers.PM2 loaded
        bool reactions;  // Reactions.PM2 loaded
        const char* message;
        const char* cause;
    };
    const Case cases[] = {
        {"no reactions: the matched group has none", true, false, "hello",
         "no reaction for group 3: Reactions.PM2 was not loaded"},
        {"no answers: nothing to answer an unknown message with", false, false, "weather",
         "no answer in list 1: Answers.PM2 was not loaded"},
        {"no answers: the reaction's list is empty", false, true, "hello",
         "no answer in list 7: Answers.PM2 was not loaded"},
        {"everything loaded: no cause from missing files", true, true, "hello", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::KnowledgeBase knowledge;
        // "hello" leads to group 3, whose reaction points to answer list 7. "weather" matches no
        // keyword and falls back to list 1.
        knowledge.AddKeyword(3, "hello");
        Files notLoaded;
        if (c.answers) {
            knowledge.AddAnswer(1, "what?");
            knowledge.AddAnswer(7, "hi");
        } else {
            notLoaded = app::FilesNotLoaded("Answers.PM2");
        }
        // When the answers are missing too, the list made above already contains Reactions.PM2 and
        // must not be replaced by the shorter one.
        if (c.reactions)
            knowledge.SetReaction(3, "7");
        else if (notLoaded.empty())
            notLoaded = app::FilesNotLoaded("Reactions.PM2");
        engine::UsedFlags flags;
        platform::ClockRandom random;
        // Declared outside the try block, so that what was traced before the exception can still
        // be read in the handler.
        engine::ReplyTrace trace;
        std::string cause;
        try {
            engine::DrawReply(c.message, knowledge, flags, random, &trace);
        } catch (const std::exception&) {
            cause = app::ReplyGapCause(trace, knowledge, notLoaded);
        }
        // If a row with a gap did not throw, the cause would stay empty and fail here.
        EXPECT_EQ(cause, c.cause);
    }
}

}  // namespace
