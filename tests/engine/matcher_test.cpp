// Normalising messages into words and matching word patterns against them.
#include "engine/matcher.h"

#include <gtest/gtest.h>

namespace {

using engine::MatchPattern;
using engine::NormaliseMessage;

// Checks how a message becomes words and how patterns are matched against them. Normalising lowers
// A to Z, deletes apostrophes, turns each run of other foreign characters into one blank and drops
// a blank at the end but keeps one at the start. Matching splits the pattern at its stars and
// looks for each word in the normalised message. The pattern is only lowered, so a character that
// the message loses can never match.
TEST(NormaliseMessage, reduces_a_message_to_lower_case_words_with_single_spaces) {
    struct Case {
        const char* name;
        const char* message;
        const char* expected;
    };
    // The order of steps shows in "a ' b": the apostrophe goes first, the two blanks then collapse
    // into one and "a b" is left. Collapsing first would leave two. Some literals are broken after
    // a hex escape because the next letter is a hex digit too.
    const Case cases[] = {
        {"empty", "", ""},
        {"space", " ", ""},
        {"blanks only", "   \t ", ""},
        {"punctuation only", "...", ""},
        {"apostrophe only", "'", ""},
        {"capitals are lowered, punctuation dropped", "Hallo, wie geht's?", "hallo wie gehts"},
        {"a leading run leaves one space", "  hi  ", " hi"},
        {"apostrophes are deleted before runs collapse", "a ' b", "a b"},
        {"apostrophe inside a word joins it", "don't", "dont"},
        {"tabs and control bytes are blanks",
         "a\tb\x01"
         "c",
         "a b c"},
        {"digits stay", "R2D2 is 42", "r2d2 is 42"},
        {"lower-case umlauts and sharp s stay", "gr\xFC\xDF \xE4\xF6", "gr\xFC\xDF \xE4\xF6"},
        {"capital umlauts become blanks",
         "\xC4rger \xFC"
         "ber \xD6l",
         " rger \xFC"
         "ber l"},
        {"other accented letters become blanks", "caf\xE9 ol\xE9", "caf ol"},
        {"trailing punctuation leaves no blank", "hello!!!", "hello"},
        {"a mixed run of blanks and punctuation is one blank", "a , ; b", "a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NormaliseMessage(c.message), c.expected);
    }
}

// A leading blank gives the message an empty first word. "a*" has the words "a" and "", so it
// fails on "a" but matches "?a", which is normalised to " a". The wholly empty pattern is
// different: it matches any message that has a word.
TEST(MatchPattern, needs_every_pattern_word_as_a_whole_message_word_in_any_order) {
    struct Case {
        const char* name;
        const char* pattern;
        const char* message;
        bool expected;
    };
    // Each pattern word is looked up by itself, so "ja*ja" is content with one "ja". Repeated
    // message words add nothing: three times "a" does not make up for the missing "b" of "a*b".
    const Case cases[] = {
        {"words match in any order", "How*old", "old how are you", true},
        {"a missing word fails", "how*old*are*you", "how are you", false},
        {"single word", "hello", "Hello there!", true},
        {"part of a word is no match", "hell", "hello", false},
        {"pattern capitals are lowered", "HELLO", "hello", true},
        {"message capitals are lowered", "hello", "HeLLo!", true},
        {"one message word satisfies a repeated pattern word", "ja*ja", "ja", true},
        {"words joined by a blank in the pattern never match", "good morning", "good morning",
         false},
        {"words joined by a star match", "good*morning", "Good morning!", true},
        {"an apostrophe in the pattern never matches", "geht's", "geht's", false},
        {"an apostrophe in the message is deleted", "whats", "What's up?", true},
        {"a capital umlaut in the pattern never matches", "\xC4rger", "\xC4rger", false},
        {"a lower-case umlaut matches", "\xE4rger", "So ein \xC4rger, \xE4rger!", true},
        {"an empty pattern word needs a leading blank", "a*", "a", false},
        {"an empty pattern word matches the empty first word", "a*", "?a", true},
        {"two empty pattern words need a leading blank", "*", "x", false},
        {"two empty pattern words and a leading blank", "*", "?x", true},
        {"empty pattern matches any word", "", "x", true},
        {"empty pattern matches after a leading blank", "", "?x", true},
        {"empty pattern does not match an empty message", "", "", false},
        {"empty pattern does not match punctuation", "", "!!!", false},
        {"empty message", "hello", "", false},
        {"extra words are harmless", "your*age", "tell me your exact age please", true},
        {"a repeated message word is counted once", "a*b", "a a a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MatchPattern(c.pattern, c.message), c.expected);
    }
}

}  // namespace
