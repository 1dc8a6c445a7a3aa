// The ordered, keyed table under the user, channel and member tables: order of adding, the first
// entry of a name, positions across holes, and the same answers from the keyed lookups and the
// plain scans, checked against a plain list after every change.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "irc/nametable.h"

namespace {

using irc::Lookup;
using irc::SameNameCp1252;

struct Item {
    std::string name;
    int id = 0;
};
struct ItemNaming {
    static const std::string& Name(const Item& item) { return item.name; }
    static std::string& Name(Item& item) { return item.name; }
};
using Table = irc::NameTable<Item, ItemNaming>;

const char* LookupName(Lookup lookup) {
    return lookup == Lookup::Keyed ? "keyed" : "scan";
}

// "name#id" for every entry, in order, read through positions.
std::vector<std::string> ByPosition(const Table& table) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < table.size(); ++i)
        out.push_back(table[i].name + "#" + std::to_string(table[i].id));
    return out;
}

// The same, read by walking the table.
std::vector<std::string> ByWalking(const Table& table) {
    std::vector<std::string> out;
    for (const Item& item : table)
        out.push_back(item.name + "#" + std::to_string(item.id));
    return out;
}

std::vector<std::string> Described(const std::vector<Item>& items) {
    std::vector<std::string> out;
    for (const Item& item : items)
        out.push_back(item.name + "#" + std::to_string(item.id));
    return out;
}

std::size_t FirstInList(const std::vector<Item>& items, const std::string& name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (SameNameCp1252(items[i].name, name))
            return i;
    }
    return std::string_view::npos;
}

TEST(NameTable, a_name_finds_the_first_entry_of_that_name_in_any_case) {
    for (const Lookup lookup : {Lookup::Keyed, Lookup::Scan}) {
        SCOPED_TRACE(LookupName(lookup));
        Table table;
        table.SetLookup(lookup);
        EXPECT_EQ(table.IndexOf("anyone"), std::string_view::npos);  // an empty table
        table.Append(Item{"Alice", 1});
        table.Append(Item{"bob", 2});
        table.Append(Item{"ALICE", 3});  // a second entry of the same name
        table.Append(Item{"", 4});       // the empty name is a name like any other

        struct Case {
            const char* name;
            std::string asked;
            std::size_t position;
        } cases[] = {
            {"as written", "Alice", 0},
            {"other case finds the earlier twin", "aLiCe", 0},
            {"another entry", "BOB", 1},
            {"the empty name", "", 3},
            {"a blank is not the empty name", " ", std::string_view::npos},
            {"a longer name", "bobby", std::string_view::npos},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(table.IndexOf(c.asked), c.position);
        }
    }
}

TEST(NameTable, the_later_twin_is_found_once_the_earlier_one_left) {
    for (const Lookup lookup : {Lookup::Keyed, Lookup::Scan}) {
        SCOPED_TRACE(LookupName(lookup));
        Table table;
        table.SetLookup(lookup);
        table.Append(Item{"x", 1});
        table.Append(Item{"dave", 2});
        table.Append(Item{"DAVE", 3});
        table.Erase(table.FirstSlot("dave"));
        ASSERT_NE(table.FirstSlot("dave"), Table::kNoSlot);
        EXPECT_EQ(table.AtSlot(table.FirstSlot("dave")).id, 3);
        EXPECT_EQ(table.IndexOf("dave"), 1u);
        // A rename onto a name the table holds makes a twin that comes later in order.
        table.Rename(table.FirstSlot("x"), "Dave");
        EXPECT_EQ(table.AtSlot(table.FirstSlot("dave")).id, 1);
        EXPECT_EQ(ByPosition(table), (std::vector<std::string>{"Dave#1", "DAVE#3"}));
    }
}

TEST(NameTable, leaving_entries_keep_the_order_of_the_others_through_every_squeeze) {
    for (const Lookup lookup : {Lookup::Keyed, Lookup::Scan}) {
        SCOPED_TRACE(LookupName(lookup));
        Table table;
        table.SetLookup(lookup);
        std::vector<Item> list;
        for (int i = 0; i < 500; ++i) {
            table.Append(Item{"n" + std::to_string(i), i});
            list.push_back(Item{"n" + std::to_string(i), i});
        }
        // Every entry but each seventh leaves, from the front: the holes outnumber the entries
        // many times over, so they are squeezed out on the way.
        for (int i = 0; i < 500; ++i) {
            if (i % 7 == 0)
                continue;
            const std::string name = "N" + std::to_string(i);
            table.Erase(table.FirstSlot(name));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(FirstInList(list, name)));
            ASSERT_EQ(table.size(), list.size());
        }
        EXPECT_EQ(ByPosition(table), Described(list));
        EXPECT_EQ(ByWalking(table), Described(list));
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(table.IndexOf(list[i].name), i);
    }
}

// Random appends, erasures and renames over a small set of names (so that twins and case-only
// renames are common), compared with a plain list after every change. The table first grows
// and then shrinks, so that holes pile up and get squeezed out.
TEST(NameTable, random_changes_give_the_same_table_as_a_plain_list) {
    const std::vector<std::string> names = {"ann",
                                            "ANN",
                                            "Bob",
                                            "bob",
                                            "carl",
                                            "\xC9lise",
                                            "\xE9LISE",
                                            "\x8A"
                                            "arka",
                                            "\x9A"
                                            "ARKA",
                                            "",
                                            "x"};
    struct Case {
        const char* name;
        unsigned seed;
        int growing;    // steps in which most changes add an entry
        int shrinking;  // steps after them in which most changes take one away
    } cases[] = {
        {"a table that stays small", 11, 0, 1200},
        {"a table that grows and shrinks", 7, 600, 900},
        {"a big table emptied again", 13, 1000, 1000},
    };
    for (const auto& c : cases) {
        for (const Lookup lookup : {Lookup::Keyed, Lookup::Scan}) {
            SCOPED_TRACE(std::string(c.name) + ", " + LookupName(lookup));
            std::mt19937 random(c.seed);
            auto draw = [&](std::size_t n) {
                return static_cast<std::size_t>(random() % static_cast<unsigned>(n));
            };
            Table table;
            table.SetLookup(lookup);
            std::vector<Item> list;
            for (int step = 0; step < c.growing + c.shrinking; ++step) {
                const int kind = static_cast<int>(draw(10));
                const int appendWeight = step < c.growing ? 8 : 2;
                const std::string& name = names[draw(names.size())];
                if (kind < appendWeight || list.empty()) {
                    table.Append(Item{name, step});
                    list.push_back(Item{name, step});
                } else if (kind < 9) {
                    const std::size_t at = draw(list.size());
                    table.Erase(table.SlotAt(at));
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
                } else {
                    const std::size_t at = draw(list.size());
                    table.Rename(table.SlotAt(at), name);
                    list[at].name = name;
                }
                ASSERT_EQ(ByPosition(table), Described(list)) << "after step " << step;
                ASSERT_EQ(ByWalking(table), Described(list)) << "after step " << step;
                for (const std::string& asked : names) {
                    const std::size_t first = FirstInList(list, asked);
                    ASSERT_EQ(table.IndexOf(asked), first) << "'" << asked << "' step " << step;
                    if (first != std::string_view::npos) {
                        ASSERT_EQ(table.PositionOf(table.SlotAt(first)), first);
                    }
                }
            }
        }
    }
}

TEST(NameTable, clear_leaves_an_empty_table_that_fills_again) {
    Table table;
    for (int i = 0; i < 100; ++i)
        table.Append(Item{"n" + std::to_string(i), i});
    table.Clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.IndexOf("n1"), std::string_view::npos);
    EXPECT_EQ(table.begin(), table.end());
    table.Append(Item{"n1", 1});
    EXPECT_EQ(table.IndexOf("N1"), 0u);
}

}  // namespace
