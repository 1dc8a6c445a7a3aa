// Who may command the robot: the mask matcher and the list of masks from the profile.
#include "app/commandmasks.h"

#include <gtest/gtest.h>

namespace {

// Holds the mask matcher to a table of masks and senders, then the list of masks built on it. A
// sender is written nick!user@host; a mask may leave parts out, and a part left out matches
// anything. The two tests treat blanks differently: a blank mask matches nobody, while a list of
// nothing but blanks holds no mask and so lets everybody command.
TEST(MatchesMask, wildcards_case_and_missing_parts) {
    // The letters 0xC4 and 0xE4 fold, while 0xD7 and 0xF7 lie the same 0x20 apart but are signs
    // and must stay different. In "*a*b*c" against "xaxbxbxc" the last star has to run over the
    // second b to reach the c; without a final c no division among the stars fits.
    struct Case {
        const char* name;
        const char* mask;
        const char* sender;
        bool matches;
    } cases[] = {
        {"empty mask", "", "ann!a@host", false},
        {"blank mask", " ", "ann!a@host", false},
        {"exact", "ann!a@host", "ann!a@host", true},
        {"nick differs", "ann!a@host", "anna!a@host", false},
        {"star for the host", "ann!a@*", "ann!a@h.example", true},
        {"star in the middle", "ann!*@*.example.net", "ann!x@a.b.example.net", true},
        {"star needs the rest", "ann!*@*.example.net", "ann!x@example.org", false},
        {"star may be empty", "ann*!a@host", "ann!a@host", true},
        {"question mark is one byte", "an?!a@host", "ann!a@host", true},
        {"question mark is not none", "ann?!a@host", "ann!a@host", false},
        {"ascii case", "ANN!A@HOST", "ann!a@host", true},
        {"windows-1252 letters fold", "\xC4rger!*@*", "\xE4rger!x@y", true},
        {"multiplication sign has no small form", "\xD7!*@*", "\xF7!x@y", false},
        {"nick only", "ann", "ann!whoever@anywhere", true},
        {"nick only is the whole nick", "ann", "annie!a@h", false},
        {"nick and user without host", "ann!a", "ann!a@anywhere", true},
        {"user and host without nick", "a@host", "anybody!a@host", true},
        {"user and host without nick, other host", "a@host", "anybody!a@other", false},
        {"everything", "*", "x!y@z", true},
        {"stars backtrack", "*a*b*c!*@*", "xaxbxbxc!u@h", true},
        {"stars backtrack and fail", "*a*b*c!*@*", "xaxbxbx!u@h", false},
    };
    for (const auto& c : cases) {
        // Names the row in a failure's message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::MatchesMask(c.mask, c.sender), c.matches);
    }
}

// One matching mask is enough, wherever it stands in the list. As soon as the list holds a mask, a
// sender that matches none is refused.
TEST(MayCommand, anybody_without_masks_else_who_matches_one) {
    // The sender "!" has an empty nick and user, so the mask "ann" must not match it.
    struct Case {
        const char* name;
        const char* masks;
        const char* sender;
        bool may;
    } cases[] = {
        {"empty list", "", "eve!e@evil", true},
        {"only blanks", "   ", "eve!e@evil", true},
        {"one mask, matched", "ann!*@*", "ann!a@h", true},
        {"one mask, not matched", "ann!*@*", "eve!e@evil", false},
        {"second of several", "ann!*@* *!*@ops.example", "bob!b@ops.example", true},
        {"doubled blanks between masks", "ann  bob", "bob!b@h", true},
        {"none of several", "ann!*@* *!*@ops.example", "eve!e@evil", false},
        {"a server line has no user part", "ann", "!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::MayCommand(c.masks, c.sender), c.may);
    }
}

}  // namespace
