// The prepared patterns must give exactly the results of MatchPattern on every pattern.
#include "engine/patternindex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/knowledgebase.h"
#include "engine/matcher.h"

namespace {

using engine::KnowledgeBase;
using engine::kTableSize;

// The candidates as the plain matcher finds them: every group in ascending order, once per
// matching pattern.
std::vector<int> ReferenceCandidates(const KnowledgeBase& knowledge, const std::string& message) {
    std::vector<int> result;
    for (int g = 1; g <= kTableSize; ++g)
        for (const std::string& pattern : knowledge.Keywords(g))
            if (engine::MatchPattern(pattern, message))
                result.push_back(g);
    return result;
}

TEST(PatternIndex, lists_a_group_once_per_matching_pattern_in_group_order) {
    KnowledgeBase knowledge;
    knowledge.AddKeyword(4, "how*old*are*you");
    knowledge.AddKeyword(4, "your*age");
    knowledge.AddKeyword(3, "hello");
    knowledge.AddKeyword(3, "hi");
    knowledge.AddKeyword(100, "AGE");
    struct Case {
        const char* name;
        const char* message;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"no word known", "good evening", {}},
        {"empty", "", {}},
        {"one group", "hello there", {3}},
        {"both patterns of a group", "how old are you, your age?", {4, 4, 100}},
        {"groups ascending", "your age? hi", {3, 4, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(knowledge.Patterns().MatchingGroups(c.message), c.expected);
    }
}

// Words chosen to hit every rule: repeats, prefixes of each other, capitals that lowering turns
// into other words, capital umlauts, apostrophes and blanks that no message word can hold, and
// the empty word.
const std::vector<std::string> kPatternWords = {
    "a", "a",    "ab",   "b",    "A",   "AB", "hi",  "hI", "",
    "",  "\xE4", "\xC4", "\xDF", "x'y", "xy", "b c", "1",  "!",
};
const std::vector<std::string> kMessageWords = {
    "a", "A", "ab", "Ab", "b", "hi", "HI", "\xE4", "\xC4", "\xDF", "x'y", "xy", "1", "",
};
const std::vector<std::string> kMessageGaps = {" ", " ", "  ", "?", ", ", "'", "\t", " ' ", "\xC4"};

std::string GeneratedPattern(std::mt19937& random) {
    const int words = static_cast<int>(random() % 5);
    std::string pattern;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            pattern += "*";
        pattern += kPatternWords[random() % kPatternWords.size()];
    }
    return pattern;
}

std::string GeneratedMessage(std::mt19937& random) {
    const int words = static_cast<int>(random() % 6);
    std::string message;
    if (random() % 3 == 0)
        message += kMessageGaps[random() % kMessageGaps.size()];
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            message += kMessageGaps[random() % kMessageGaps.size()];
        message += kMessageWords[random() % kMessageWords.size()];
    }
    if (random() % 3 == 0)
        message += kMessageGaps[random() % kMessageGaps.size()];
    return message;
}

TEST(PatternIndex, agrees_with_the_plain_matcher_on_generated_patterns_and_messages) {
    std::mt19937 random(2024);
    for (int base = 0; base < 5; ++base) {
        KnowledgeBase knowledge;
        for (int i = 0; i < 60; ++i)
            knowledge.AddKeyword(static_cast<int>(random() % kTableSize) + 1,
                                 GeneratedPattern(random));
        for (int m = 0; m < 800; ++m) {
            const std::string message = GeneratedMessage(random);
            ASSERT_EQ(knowledge.Patterns().MatchingGroups(message),
                      ReferenceCandidates(knowledge, message))
                << "message '" << message << "'";
        }
    }
}

// Every pattern alone against every message, so a disagreement names the pattern.
TEST(PatternIndex, agrees_with_the_plain_matcher_pattern_by_pattern) {
    std::mt19937 random(99);
    for (int p = 0; p < 400; ++p) {
        const std::string pattern = GeneratedPattern(random);
        KnowledgeBase knowledge;
        knowledge.AddKeyword(1, pattern);
        for (int m = 0; m < 60; ++m) {
            const std::string message = GeneratedMessage(random);
            const bool fast = !knowledge.Patterns().MatchingGroups(message).empty();
            ASSERT_EQ(fast, engine::MatchPattern(pattern, message))
                << "pattern '" << pattern << "' message '" << message << "'";
        }
    }
}

TEST(PatternIndex, forgets_every_pattern_when_cleared) {
    KnowledgeBase knowledge;
    knowledge.AddKeyword(3, "hello");
    knowledge.AddKeyword(5, "");
    knowledge.Clear();
    EXPECT_TRUE(knowledge.Patterns().MatchingGroups("hello").empty());
    EXPECT_TRUE(knowledge.Keywords(3).empty());
    knowledge.AddKeyword(7, "bye");
    EXPECT_EQ(knowledge.Patterns().MatchingGroups("bye hello"), std::vector<int>{7});
}

}  // namespace
