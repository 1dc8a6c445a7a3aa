// Counting, picking and removing items of delimited lists.
#include "engine/delimitedlist.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using engine::CountItems;
using engine::GetItem;
using engine::RemoveItem;

// Checks counting, reading and removing items of delimited lists with tables of cases, where
// SCOPED_TRACE names the row that fails. Items are numbered from one; the empty text is a list
// without items, while a separator alone makes two empty ones. The generated test at the end takes
// its bounds from CountItems and its expected text from GetItem, so it proves RemoveItem only as
// far as those two hold.
TEST(CountItems, counts_one_more_item_than_separators_except_for_the_empty_text) {
    struct Case {
        const char* name;
        const char* text;
        char separator;
        int expected;
    };
    const Case cases[] = {
        {"empty", "", ';', 0},
        {"space", " ", ';', 1},
        {"one item", "a", ';', 1},
        {"separator alone", ";", ';', 2},
        {"trailing separator", "a;b;", ';', 3},
        {"empty item inside", "a;;b", ';', 3},
        {"other separator ignored", "a;b", '*', 1},
        {"pattern", "how*old*are*you", '*', 4},
        {"message words", " hi there", ' ', 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountItems(c.text, c.separator), c.expected);
    }
}

// An empty result has two meanings: item 2 of "a;;b" is there but empty, while item 3 of "a;b"
// does not exist. A caller who must tell them apart has to compare n with CountItems.
TEST(GetItem, gives_item_n_counted_from_one_and_empty_outside_the_list) {
    struct Case {
        const char* name;
        const char* text;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"empty list", "", 1, ""},
        {"last item", "a;b;c", 3, "c"},
        {"first item", "a;b;c", 1, "a"},
        {"middle item", "a;b;c", 2, "b"},
        {"item after a trailing separator", "a;b;", 3, ""},
        {"item zero", "a;b", 0, ""},
        {"negative item", "a;b", -1, ""},
        {"beyond the end", "a;b", 3, ""},
        {"empty item inside", "a;;b", 2, ""},
        {"blanks are kept", "a; b ", 2, " b "},
        {"whole text without separator", "hello world", 1, "hello world"},
        {"bytes above 127", "gr\xFC\xDF;\xE4", 2, "\xE4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetItem(c.text, c.n, ';'), c.expected);
    }
}

// Removing one item can lower the count by two: "a;" has two items, and without the first the rest
// is the empty text, which counts as none. "a;;" goes from three items to two as expected, because
// one separator is left.
TEST(RemoveItem, rebuilds_the_list_without_item_n) {
    struct Case {
        const char* name;
        const char* text;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"empty list", "", 1, ""},
        {"middle item", "a;b;c", 2, "a;c"},
        {"first item", "a;b;c", 1, "b;c"},
        {"last item", "a;b;c", 3, "a;b"},
        {"beyond the end", "a;b", 5, "a;b"},
        {"item zero", "a;b", 0, "a;b"},
        {"negative item", "a;b", -2, "a;b"},
        {"only item", "a", 1, ""},
        {"first of a list with an empty item", "a;;b", 1, ";b"},
        {"the empty item", "a;;b", 2, "a;b"},
        {"a single empty item left becomes no item", "a;", 1, ""},
        {"the trailing empty item", "a;", 2, "a"},
        {"two empty items left stay two", "a;;", 1, ";"},
        {"separator alone", ";", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RemoveItem(c.text, c.n, ';'), c.expected);
    }
}

// Removing item n must equal appending every other item and a separator, then dropping the last
// character, for every list and every n.
TEST(RemoveItem, equals_joining_the_other_items_on_generated_lists) {
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(7);
    // The separator stands twice, so about two draws in five give one and empty items at the ends
    // and inside come up often.
    const char alphabet[] = {'a', 'b', ';', ';', ' '};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 7);
        for (int i = 0; i < length; ++i)
            text.push_back(alphabet[random() % sizeof alphabet]);
        const int count = CountItems(text, ';');
        // Runs from two places below the first item to one past the last, so each text also meets
        // numbers outside the list.
        for (int n = -1; n <= count + 1; ++n) {
            std::string expected;
            for (int i = 1; i <= count; ++i) {
                if (i == n)
                    continue;
                expected += GetItem(text, i, ';') + ";";
            }
            if (n < 1 || n > count) {
                expected = text;
            } else if (!expected.empty()) {
                // When the only item was removed nothing was appended, and pop_back on an empty
                // string is undefined, hence the check before it.
                expected.pop_back();
            }
            ASSERT_EQ(RemoveItem(text, n, ';'), expected) << "text '" << text << "' n " << n;
        }
    }
}

}  // namespace
