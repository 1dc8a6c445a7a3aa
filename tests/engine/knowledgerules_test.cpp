// The numbering every table shares: group and list numbers 1 to 1000 map to the slots 0 to 999,
// and every table (the knowledge tables, the pattern index, the topic flags) refuses any other
// number with the same error.
#include "engine/knowledgerules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/patternindex.h"
#include "engine/usedflags.h"
#include "tests/support/tempfolder.h"

namespace {

TEST(TableIndex, maps_the_first_and_the_last_number_to_the_ends_of_the_table) {
    EXPECT_EQ(engine::TableIndex(1), 0u);
    EXPECT_EQ(engine::TableIndex(50), 49u);
    EXPECT_EQ(engine::TableIndex(100), 99u);
    EXPECT_EQ(engine::TableIndex(101), 100u);
    EXPECT_EQ(engine::TableIndex(engine::kTableSize), 999u);
}

TEST(TableIndex, every_table_refuses_a_number_outside_1_to_1000_with_the_same_error) {
    for (int number : {0, -1, 1001, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(number);
        const std::string expected = "List index out of bounds (" + std::to_string(number) + ")";
        EXPECT_ERROR_MSG(engine::TableIndex(number), expected);

        engine::PatternIndex patterns;
        EXPECT_ERROR_MSG(patterns.Add(number, "hello"), expected);
        EXPECT_TRUE(patterns.MatchingGroups("hello").empty());

        engine::UsedFlags flags;
        const engine::UsedFlags& readOnly = flags;
        EXPECT_ERROR_MSG(flags[number] = true, expected);
        EXPECT_ERROR_MSG(static_cast<void>(readOnly[number]), expected);
        EXPECT_EQ(flags, engine::UsedFlags{});
    }
}

TEST(TableIndex, the_last_number_reaches_the_last_slot_of_every_table) {
    engine::PatternIndex patterns;
    patterns.Add(engine::kTableSize, "hello");
    EXPECT_EQ(patterns.MatchingGroups("hello"), std::vector<int>{engine::kTableSize});

    engine::UsedFlags flags;
    flags[engine::kTableSize] = true;
    EXPECT_TRUE(flags[engine::kTableSize]);
    EXPECT_FALSE(flags[engine::kTableSize - 1]);
    flags[1] = true;
    EXPECT_TRUE(flags[1]);
}

}  // namespace
