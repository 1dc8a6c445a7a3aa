// The prepared patterns must give exactly the results of MatchPattern on every pattern.
#include "engine/patternindex.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/knowledgebase.h"
#include "engine/matcher.h"

namespace engine {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of
// PatternRef and not in the unnamed one below. A failed comparison then prints 6/1 for the pattern
// with index 1 in group 6.
void PrintTo(const PatternRef& ref, std::ostream* out) {
    *out << ref.group << "/" << ref.index;
}
}  // namespace engine

namespace {

using engine::KnowledgeBase;
using engine::kTableSize;

using engine::PatternMatches;
using engine::PatternRef;
using engine::PatternRule;

// The candidates as the plain functions find them: every group in ascending order, once per
// matching pattern, and under SpecificPatternsWin without the patterns that a matching pattern of
// another group is more specific than.
PatternMatches ReferenceMatches(const KnowledgeBase& knowledge, const std::string& message,
                                PatternRule rule) {
    // Filled by ascending group and, within a group, by ascending index. Both result lists inherit
    // this order, and the tests compare whole vectors, so a change of order here would fail them.
    std::vector<PatternRef> matching;
    // Groups count from 1 up to and including kTableSize, while the index of a pattern within its
    // group counts from 0.
    for (int g = 1; g <= kTableSize; ++g) {
        const auto& patterns = knowledge.Keywords(g);
        for (std::size_t p = 0; p < patterns.size(); ++p)
            if (engine::MatchPattern(patterns[p], message))
                matching.push_back({g, static_cast<int>(p)});
    }
    // The explicit return type matters: without it the lambda would return a copy of the string
    // for each comparison in the nested loops below.
    const auto text = [&](const PatternRef& ref) -> const std::string& {
        return knowledge.Keywords(ref.group)[static_cast<std::size_t>(ref.index)];
    };
    PatternMatches result;
    // Each match is held against all matches, even those that are shadowed themselves, so the
    // outcome does not depend on the order of the checks. A match never shadows itself, because
    // the other pattern must come from a different group.
    for (const PatternRef& candidate : matching) {
        bool shadowed = false;
        for (const PatternRef& other : matching)
            shadowed = shadowed || (rule == PatternRule::SpecificPatternsWin &&
                                    other.group != candidate.group &&
                                    engine::IsMoreSpecific(text(other), text(candidate)));
        (shadowed ? result.shadowed : result.candidates).push_back(candidate);
    }
    return result;
}

// Under EveryMatch nothing is shadowed, so all matching patterns are candidates. A group with two
// matching patterns therefore counts twice, as the tests expect of MatchingGroups.
std::vector<int> ReferenceCandidates(const KnowledgeBase& knowledge, const std::string& message) {
    return ReferenceMatches(knowledge, message, PatternRule::EveryMatch).Groups();
}

// Group 4 is filled before group 3, so a result in the order of adding would fail. The pattern
// "AGE" is in capitals and must still match "age" in a message.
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
    // In "your age? hi" the pattern "your*age" matches for group 4, "hi" for group 3 and "AGE" for
    // group 100, which gives 3, 4, 100. The message with both patterns of group 4 lists that group
    // twice.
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
// The empty word puts two gaps side by side, or leaves a gap at the edge of the message. No word
// holds the letter c, which the short forms "a b c" and "abc" further down rely on.
const std::vector<std::string> kMessageWords = {
    "a", "A", "ab", "Ab", "b", "hi", "HI", "\xE4", "\xC4", "\xDF", "x'y", "xy", "1", "",
};
// The single blank is listed twice and so is drawn twice as often as each other gap. Some gaps
// hold no blank at all, so neighbouring words may meet at a mere apostrophe or umlaut.
const std::vector<std::string> kMessageGaps = {" ", " ", "  ", "?", ", ", "'", "\t", " ' ", "\xC4"};

// Joins zero to four words with "*". No words give the empty pattern, and empty words give stars
// side by side or at an edge: "a", "" and "b" become "a**b".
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

// Draws zero to five words with a gap between neighbours, and one time in three a gap in front and
// one behind. With no words the message is empty or made of gaps alone.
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
    // The fixed seed repeats the same run on each start of the same build, so a reported message
    // can be reproduced.
    std::mt19937 random(2024);
    for (int base = 0; base < 5; ++base) {
        KnowledgeBase knowledge;
        for (int i = 0; i < 60; ++i)
            knowledge.AddKeyword(static_cast<int>(random() % kTableSize) + 1,
                                 GeneratedPattern(random));
        for (int m = 0; m < 800; ++m) {
            const std::string message = GeneratedMessage(random);
            // ASSERT stops the test at the first disagreement, instead of reporting up to 4000
            // messages that may all fail for the same reason.
            ASSERT_EQ(knowledge.Patterns().MatchingGroups(message),
                      ReferenceCandidates(knowledge, message))
                << "message '" << message << "'";
        }
    }
}

// Short forms that a message does not hold change nothing for it: it reads as it reads without
// the substitutions and has exactly the same candidates and shadowed patterns.
TEST(PatternIndex, gives_the_same_matches_with_short_forms_a_message_does_not_hold) {
    std::mt19937 random(2025);
    // Counts the messages that were really compared. The check at the end needs more than 3000 of
    // the 5 * 800 = 4000, so the skipping below cannot quietly empty the test.
    int compared = 0;
    for (int base = 0; base < 5; ++base) {
        // Both bases get the same patterns in the same order and differ only in their
        // substitutions. The group and index of a match therefore mean the same pattern in both,
        // and the lists can be compared directly.
        KnowledgeBase plain;
        KnowledgeBase withShortForms;
        // "hi ab" begins with a word that messages hold, "a b c" cannot be completed.
        for (const auto& [shortForm, replacement] : {std::pair{"u", "you"},
                                                     {"r", "are"},
                                                     {"thx", "thanks"},
                                                     {"a b c", "hi"},
                                                     {"hi ab", "xy"},
                                                     {"abc", "ab"}}) {
            // If a short form were refused, the two bases would be more alike than intended and
            // the comparison below would prove less.
            EXPECT_TRUE(withShortForms.AddSubstitution(shortForm, replacement));
        }
        for (int i = 0; i < 60; ++i) {
            // Only groups 1 to 6 are used, about ten patterns each, so words are often shared
            // between groups and shadowing has a chance to occur.
            const int group = static_cast<int>(random() % 6) + 1;
            // Drawn once and kept, because a second call would advance the generator and give the
            // other base a different pattern.
            const std::string pattern = GeneratedPattern(random);
            plain.AddKeyword(group, pattern);
            withShortForms.AddKeyword(group, pattern);
        }
        for (int m = 0; m < 800; ++m) {
            const std::string message = GeneratedMessage(random);
            // The search runs on the normalised text, since capitals or wide gaps in the typed
            // message could hide the short form from a plain search.
            if (engine::NormaliseMessage(message).find("hi ab") != std::string::npos)
                continue;  // holds a short form
            ++compared;
            // Both readings get the same callable, so it cannot be the cause of a difference
            // between them.
            const auto typos = [] { return true; };
            const engine::MessageReading without = plain.Read(message, typos);
            const engine::MessageReading with = withShortForms.Read(message, typos);
            // Checked before the matches, as each base is matched against its own reading. If the
            // texts differed, different candidates would say nothing about the index.
            ASSERT_EQ(with.text, without.text) << "message '" << message << "'";
            for (const PatternRule rule :
                 {PatternRule::EveryMatch, PatternRule::SpecificPatternsWin}) {
                const PatternMatches before = plain.Patterns().Match(without.text, rule);
                const PatternMatches after = withShortForms.Patterns().Match(with.text, rule);
                ASSERT_EQ(after.candidates, before.candidates) << "message '" << message << "'";
                ASSERT_EQ(after.shadowed, before.shadowed) << "message '" << message << "'";
            }
        }
    }
    EXPECT_GT(compared, 3000);
}

// Every pattern alone against every message, so a disagreement names the pattern.
TEST(PatternIndex, agrees_with_the_plain_matcher_pattern_by_pattern) {
    // With 400 patterns and 60 messages each, this makes 24000 comparisons. Each base holds a
    // single pattern, so a non-empty list of groups means exactly that this pattern matched.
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

TEST(PatternIndex, sets_aside_a_pattern_when_another_group_matches_with_more_of_the_words) {
    struct Pattern {
        int group;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Pattern> patterns;  // added in this order: index = place within the group
        const char* message;
        PatternRule rule;
        std::vector<PatternRef> candidates;
        std::vector<PatternRef> shadowed;
    };
    // "How old are you?" matches all four. The first pattern of group 6 has the words of 4/0 and
    // "old" besides, so 4/0 is set aside. The two shorter patterns of group 6 are subsets of it
    // too, but stay because they share its group.
    const std::vector<Pattern> howAreYouAndAge = {
        {4, "how*are*you"}, {6, "how*old*are*you"}, {6, "how*old"}, {6, "old*are*you"}};
    // In the chain case "b*c*a" holds the words of "a" and of "a*b", so 1/0 and 2/0 are both set
    // aside. The pattern "d" shares no word with the others and stays next to it as 3/1.
    const Case cases[] = {
        {"a superset in another group shadows",
         howAreYouAndAge,
         "How old are you?",
         PatternRule::SpecificPatternsWin,
         {{6, 0}, {6, 1}, {6, 2}},
         {{4, 0}}},
        {"a superset that does not match shadows nothing",
         howAreYouAndAge,
         "how are you",
         PatternRule::SpecificPatternsWin,
         {{4, 0}},
         {}},
        {"the rule switched off keeps every match",
         howAreYouAndAge,
         "How old are you?",
         PatternRule::EveryMatch,
         {{4, 0}, {6, 0}, {6, 1}, {6, 2}},
         {}},
        {"a superset in the same group shadows nothing",
         {{6, "how*old"}, {6, "how*old*are*you"}},
         "how old are you",
         PatternRule::SpecificPatternsWin,
         {{6, 0}, {6, 1}},
         {}},
        {"equal word sets in two groups: neither is shadowed",
         {{4, "are*you*ok"}, {9, "ok*you*are"}},
         "you ok? are you",
         PatternRule::SpecificPatternsWin,
         {{4, 0}, {9, 0}},
         {}},
        {"a repeated word counts once",
         {{4, "you*you*ok"}, {9, "ok*you"}},
         "ok you",
         PatternRule::SpecificPatternsWin,
         {{4, 0}, {9, 0}},
         {}},
        {"a repeated word does not make a pattern more specific",
         {{4, "ok*ok*ok*you"}, {9, "ok*you*fine"}},
         "you ok fine",
         PatternRule::SpecificPatternsWin,
         {{9, 0}},
         {{4, 0}}},
        {"capitals count as their lower-case words",
         {{4, "How*Are*You"}, {6, "how*OLD*are*you"}},
         "how old are you",
         PatternRule::SpecificPatternsWin,
         {{6, 0}},
         {{4, 0}}},
        {"overlapping words without a superset shadow nothing",
         {{4, "how*are*you"}, {7, "where*are*you"}},
         "how are you, where are you",
         PatternRule::SpecificPatternsWin,
         {{4, 0}, {7, 0}},
         {}},
        {"every less specific pattern of a chain is shadowed",
         {{1, "a"}, {2, "a*b"}, {3, "b*c*a"}, {3, "d"}},
         "a b c d",
         PatternRule::SpecificPatternsWin,
         {{3, 0}, {3, 1}},
         {{1, 0}, {2, 0}}},
        {"an empty pattern gives way to any other group's match",
         {{1, ""}, {2, "x"}},
         "x",
         PatternRule::SpecificPatternsWin,
         {{2, 0}},
         {{1, 0}}},
        {"an empty pattern alone stays",
         {{1, ""}, {2, "x"}},
         "y",
         PatternRule::SpecificPatternsWin,
         {{1, 0}},
         {}},
        {"no match at all", howAreYouAndAge, "", PatternRule::SpecificPatternsWin, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KnowledgeBase knowledge;
        for (const Pattern& pattern : c.patterns)
            knowledge.AddKeyword(pattern.group, pattern.text);
        // The index and the plain reference are both held against the lists written by hand.
        // Comparing them only with each other would miss an error they share.
        const PatternMatches matches = knowledge.Patterns().Match(c.message, c.rule);
        EXPECT_EQ(matches.candidates, c.candidates);
        EXPECT_EQ(matches.shadowed, c.shadowed);
        const PatternMatches reference = ReferenceMatches(knowledge, c.message, c.rule);
        EXPECT_EQ(reference.candidates, c.candidates) << "the plain reference";
        EXPECT_EQ(reference.shadowed, c.shadowed) << "the plain reference";
    }
}

// The relation is a strict superset of word sets: order and repeats do not count, and equal sets
// are not more specific in either direction.
TEST(IsMoreSpecific, holds_every_word_of_the_other_and_one_more) {
    struct Case {
        const char* name;
        const char* specific;
        const char* general;
        bool expected;
    };
    // The empty pattern has no words, but "a*" has two, "a" and the empty word after the star.
    // That is why "a*" is more specific than "a", while two empty patterns are equal.
    const Case cases[] = {
        {"one word more", "how*old*are*you", "how*are*you", true},
        {"the same words", "how*are*you", "you*how*are", false},
        {"fewer words", "how*are*you", "how*old*are*you", false},
        {"a word the other lacks", "where*are*you", "how*are*you", false},
        {"a repeat is no extra word", "you*you", "you", false},
        {"repeats in the general pattern", "a*b", "a*a", true},
        {"capitals are lowered", "HOW*old", "how", true},
        {"the empty pattern has no words", "x", "", true},
        {"both empty", "", "", false},
        {"an empty word is a word", "a*", "a", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::IsMoreSpecific(c.specific, c.general), c.expected);
    }
}

// Bases where groups share words: some patterns are copied into another group as they are, with
// their words shuffled or repeated (equal word sets), or with one word more (a superset), so
// that shadowing and its exceptions all occur.
TEST(PatternIndex, agrees_with_the_plain_reference_on_shadowing_in_generated_bases) {
    std::mt19937 random(77);
    // These two counters prove at the end that the random bases really produced shadowing and
    // equal word sets. Without them a changed generator could leave the test passing on nothing.
    int shadowedSeen = 0;
    int equalSetsSeen = 0;
    for (int base = 0; base < 6; ++base) {
        KnowledgeBase knowledge;
        std::vector<std::string> added;
        for (int i = 0; i < 40; ++i) {
            const int group = static_cast<int>(random() % 6) + 1;
            std::string pattern = GeneratedPattern(random);
            // About half of the patterns after the first start as a copy of an earlier one. Copies
            // go into the list as well, so a copy can be extended again and form chains of ever
            // larger word sets.
            if (!added.empty() && random() % 2 == 0) {
                pattern = added[random() % added.size()];
                switch (random() % 3) {
                    case 0:  // one word more
                        // An empty pattern gets no star, as "*hi" would also hold an empty word.
                        // Otherwise "a*b" with "hi" becomes "a*b*hi". The drawn word may already
                        // be present, and then the word set stays the same.
                        pattern += (pattern.empty() ? "" : "*") +
                                   kPatternWords[random() % kPatternWords.size()];
                        break;
                    case 1:  // a word repeated in front
                        // "a*b" becomes "a*a*b". A single word has no star, so find gives npos and
                        // substr takes it whole: "hi" becomes "hi*hi". The empty pattern is left
                        // alone, because adding a star would give it empty words.
                        if (!pattern.empty())
                            pattern = pattern.substr(0, pattern.find('*')) + "*" + pattern;
                        break;
                    default:  // unchanged
                        break;
                }
            }
            added.push_back(pattern);
            knowledge.AddKeyword(group, pattern);
        }
        for (int m = 0; m < 600; ++m) {
            const std::string message = GeneratedMessage(random);
            for (const PatternRule rule :
                 {PatternRule::EveryMatch, PatternRule::SpecificPatternsWin}) {
                const PatternMatches fast = knowledge.Patterns().Match(message, rule);
                const PatternMatches plain = ReferenceMatches(knowledge, message, rule);
                ASSERT_EQ(fast.candidates, plain.candidates) << "message '" << message << "'";
                ASSERT_EQ(fast.shadowed, plain.shadowed) << "message '" << message << "'";
                // The EveryMatch round adds nothing here, since its shadowed list was just found
                // equal to the empty one of the reference.
                shadowedSeen += static_cast<int>(fast.shadowed.size());
            }
            // Putting the shadowed patterns back gives every match, in list order.
            PatternMatches restored =
                knowledge.Patterns().Match(message, PatternRule::SpecificPatternsWin);
            // The shadowed patterns must return to their places by group and index and not simply
            // follow the candidates, because the next check compares the order as well.
            restored.KeepShadowed();
            ASSERT_EQ(restored.candidates,
                      knowledge.Patterns().Match(message, PatternRule::EveryMatch).candidates)
                << "message '" << message << "'";
            EXPECT_TRUE(restored.shadowed.empty());
            // Two candidates of different groups with equal word sets, both kept.
            const PatternMatches kept =
                knowledge.Patterns().Match(message, PatternRule::SpecificPatternsWin);
            for (const PatternRef& a : kept.candidates)
                for (const PatternRef& b : kept.candidates) {
                    const std::string& ta = knowledge.Keywords(a.group)[a.index];
                    const std::string& tb = knowledge.Keywords(b.group)[b.index];
                    // Adds 1 for two patterns with different text but equal word sets. The word
                    // "zz" is in no generated pattern, so a text with "*zz" added is more specific
                    // exactly when it held all words of the other. For "a*b" and "a*a*b" this is
                    // true both ways. The group test counts each pair once.
                    equalSetsSeen +=
                        a.group < b.group && ta != tb && !engine::IsMoreSpecific(ta, tb) &&
                        !engine::IsMoreSpecific(tb, ta) && engine::IsMoreSpecific(ta + "*zz", tb) &&
                        engine::IsMoreSpecific(tb + "*zz", ta);
                }
        }
    }
    EXPECT_GT(shadowedSeen, 100) << "the generated bases must exercise shadowing";
    EXPECT_GT(equalSetsSeen, 10) << "the generated bases must hold equal word sets";
}

TEST(PatternIndex, forgets_every_pattern_when_cleared) {
    KnowledgeBase knowledge;
    knowledge.AddKeyword(3, "hello");
    // An empty pattern matches any message, so if Clear left it behind, the next check would list
    // group 5 even for a message without a known word.
    knowledge.AddKeyword(5, "");
    knowledge.Clear();
    EXPECT_TRUE(knowledge.Patterns().MatchingGroups("hello").empty());
    EXPECT_TRUE(knowledge.Keywords(3).empty());
    knowledge.AddKeyword(7, "bye");
    // The message still holds "hello", which group 3 knew before the clearing. Only 7 may come
    // back, which also shows that the base takes new patterns after Clear.
    EXPECT_EQ(knowledge.Patterns().MatchingGroups("bye hello"), std::vector<int>{7});
}

}  // namespace
