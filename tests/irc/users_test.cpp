// The user table: case-insensitive names, holders counted per record, and the records that a
// rename makes indistinguishable.
#include <gtest/gtest.h>

#include "irc/channels.h"
#include "irc/users.h"

namespace {

using irc::SameNameCp1252;
using irc::TIdIRCUsers;

TEST(SameNameCp1252, letters_of_the_code_page_compare_without_regard_to_case) {
    struct Case {
        const char* name;
        std::string a, b;
        bool same;
    } cases[] = {
        {"empty", "", "", true},
        {"empty and blank", "", " ", false},
        {"ascii letters", "Parlomat", "pARLOMAT", true},
        {"different length", "bob", "bobby", false},
        {"brackets are not letters here", "nick[", "nick{", false},
        {"accented capitals", "\xC4\xD6\xDC", "\xE4\xF6\xFC", true},
        {"capital thorn", "\xDE", "\xFE", true},
        {"multiplication and division signs stay apart", "\xD7", "\xF7", false},
        {"sharp s has no capital", "\xDF", "\xFF", false},
        {"s caron", "\x8A", "\x9A", true},
        {"oe ligature", "\x8C", "\x9C", true},
        {"z caron", "\x8E", "\x9E", true},
        {"y diaeresis", "\x9F", "\xFF", true},
        {"digits", "a1", "a2", false},
        {"a letter is not its neighbour", "a", "A\x01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameNameCp1252(c.a, c.b), c.same);
        EXPECT_EQ(SameNameCp1252(c.b, c.a), c.same);
    }
}

TEST(Users, acquire_finds_a_record_in_any_case_and_counts_one_holder_more) {
    TIdIRCUsers users;
    irc::TIdIRCUser* bob = users.Acquire("bob", "b@host");
    EXPECT_EQ(bob->RefCount, 1);
    EXPECT_EQ(users.Acquire("BOB", ""), bob);
    EXPECT_EQ(bob->RefCount, 2);
    EXPECT_EQ(bob->Nick, "bob");        // the nick as first written
    EXPECT_EQ(bob->Address, "b@host");  // an empty address replaces nothing
    users.Acquire("Bob", "b@other");
    EXPECT_EQ(bob->Address, "b@other");
    users.Acquire("carol", "");
    EXPECT_EQ(users.IndexOf("CAROL"), 1);  // new records go to the end
    EXPECT_EQ(users.IndexOf("dave"), -1);
    EXPECT_EQ(users.Find("dave"), nullptr);
}

TEST(Users, release_destroys_a_record_when_its_last_holder_lets_go) {
    TIdIRCUsers users;
    irc::TIdIRCUser* bob = users.Acquire("bob", "");
    users.Acquire("bob", "");
    users.Release(bob);
    EXPECT_EQ(users.Find("bob"), bob);
    EXPECT_EQ(bob->RefCount, 1);
    users.Release(bob);
    EXPECT_EQ(users.Find("bob"), nullptr);
    EXPECT_EQ(users.Count(), 0);
    users.Release(nullptr);  // nothing to release
}

TEST(Users, a_record_renamed_to_an_earlier_nick_stays_without_holders) {
    TIdIRCUsers users;
    irc::TIdIRCUser* first = users.Acquire("alice", "");
    irc::TIdIRCUser* second = users.Acquire("bob", "");
    users.Rename(second, "ALICE");  // a nick change to a nick that a record already has
    users.Release(second);
    EXPECT_EQ(users.Count(), 2);
    EXPECT_EQ(second->RefCount, 0);
    EXPECT_EQ(users.Find("alice"), first);
    users.Release(first);
    // With the earlier record gone, the remaining one is found, and goes with its next release.
    ASSERT_EQ(users.Count(), 1);
    EXPECT_EQ(users.Acquire("alice", ""), second);
    users.Release(second);
    EXPECT_EQ(users.Count(), 0);
}

TEST(Users, clear_empties_the_table_and_tells_holders_it_did) {
    TIdIRCUsers users;
    users.Acquire("bob", "");
    const auto before = users.Generation();
    users.Clear();
    EXPECT_EQ(users.Count(), 0);
    EXPECT_NE(users.Generation(), before);
}

}  // namespace
