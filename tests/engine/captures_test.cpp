// Captures: how a pattern's capture is split off and what it takes from a message as typed.
#include "engine/captures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/capturematch.h"
#include "engine/knowledgebase.h"

namespace {

using engine::Capture;
using engine::SplitCapture;

TEST(SplitCapture, takes_a_last_item_in_braces_as_the_capture_and_matches_the_rest) {
    struct Case {
        const char* name;
        const char* pattern;
        const char* words;
        bool captures;
        Capture capture;
    };
    const Case cases[] = {
        {"empty", "", "", false, {}},
        {"no capture", "my*name", "my*name", false, {}},
        {"text", "my*name*is*{name}", "my*name*is", true, {"name", false, "is"}},
        {"number", "i*am*{age#}", "i*am", true, {"age", true, "am"}},
        {"any case", "Call*ME*{Name}", "Call*ME", true, {"name", false, "me"}},
        {"alone", "{name}", "{name}", false, {}},
        {"not at the end", "my*{name}*is", "my*{name}*is", false, {}},
        {"two captures", "my*{a}*{b}", "my*{a}*{b}", false, {}},
        {"digit in name", "my*{name1}", "my*{name1}", false, {}},
        {"empty name", "my*{}", "my*{}", false, {}},
        {"only #", "my*{#}", "my*{#}", false, {}},
        {"empty anchor", "my**{name}", "my*", true, {"name", false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::SplitPattern split = SplitCapture(c.pattern);
        EXPECT_EQ(split.words, c.words);
        ASSERT_EQ(split.capture.has_value(), c.captures);
        if (c.captures)
            EXPECT_EQ(*split.capture, c.capture);
    }
}

TEST(TakeCapture, takes_up_to_three_words_as_typed_until_a_stop) {
    const std::set<std::string> patternWords = {"how", "are", "you", "fine", "new", "my", "i"};
    const auto patternWord = [&](std::string_view w) {
        return patternWords.contains(std::string(w));
    };
    const Capture name{"name", false, "is"};
    const Capture home{"home", false, "in"};
    const Capture im{"name", false, "im"};
    const Capture age{"age", true, "am"};
    struct Case {
        const char* name;
        const char* typed;
        Capture capture;
        const char* value;  // nullptr: no match
    };
    const Case cases[] = {
        {"empty message", "", name, nullptr},
        {"blank message", "   ", name, nullptr},
        {"plain", "my name is Sam", name, "Sam"},
        {"spelling kept", "MY NAME IS sAm", name, "sAm"},
        {"blanks squeezed", "my name is   Anna    Lena  ", name, "Anna Lena"},
        {"three words at most", "my name is Anna Lena Maria Sophie", name, "Anna Lena Maria"},
        {"40 bytes at most", "my name is Aaaaaaaaaaaaaaaaaaa Bbbbbbbbbbbbbbbbbbbb Cc", name,
         "Aaaaaaaaaaaaaaaaaaa Bbbbbbbbbbbbbbbbbbbb"},
        {"a word over 40 bytes", "my name is Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", name,
         nullptr},
        {"comma stops", "my name is Sam, how are you", name, "Sam"},
        {"pattern word stops", "my name is Sam how are you", name, "Sam"},
        {"stop byte first", "my name is: Sam", name, nullptr},
        {"nothing after", "my name is", name, nullptr},
        {"only a pattern word", "i'm fine", im, nullptr},
        {"pattern word in any case", "I'm FINE", im, nullptr},
        {"apostrophe anchor", "I'm Sam", im, "Sam"},
        {"hyphen and apostrophe", "my name is Jean-Luc O'Brien", name, "Jean-Luc O'Brien"},
        {"a lone hyphen ends it", "my name is Sam - hi", name, "Sam"},
        {"control byte stops", "my name is Sam\x01VERSION\x01", name, "Sam"},
        {"line end stops", "my name is Sam\r\nPRIVMSG", name, "Sam"},
        {"brackets stop", "my name is [NAME]", name, nullptr},
        {"Windows-1252 letters", "my name is J\xFCrgen \xC9mile", name, "J\xFCrgen \xC9mile"},
        {"UTF-8 bytes that are no letters", "my name is Zo\xC3\xAB", name, "Zo\xC3"},
        {"multiplication sign stops",
         "my name is A\xD7"
         "B",
         name, "A"},
        {"first anchor counts", "this is it: my name is Sam", name, "it"},
        {"anchor as a word only", "this name is Sam", Capture{"name", false, "his"}, nullptr},
        {"new is a pattern word", "i live in New York", home, nullptr},
        {"number for a number", "i am 19 years old", age, "19"},
        {"number words aside", "i am 19 years old", Capture{"x", false, "am"}, nullptr},
        {"word for a number", "i am Sam", age, nullptr},
        {"number part of a word", "i am 19yo", age, nullptr},
        {"number stops at its end", "i am 19, you?", age, "19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = engine::TakeCapture(c.typed, c.capture, patternWord);
        if (c.value == nullptr)
            EXPECT_FALSE(value.has_value()) << *value;
        else
            EXPECT_EQ(value.value_or("(nothing)"), c.value);
    }
}

TEST(MatchWithCaptures, a_capture_that_takes_nothing_does_not_match_or_shadow) {
    engine::KnowledgeBase knowledge;
    knowledge.AddKeyword(5, "im*fine");
    knowledge.AddKeyword(6, "im*{name}");
    knowledge.AddKeyword(7, "im");
    knowledge.AddKeyword(8, "my*name*is*{name}");
    knowledge.AddKeyword(8, "call*me*{name}");
    struct Case {
        const char* name;
        const char* typed;
        std::vector<int> groups;
        std::vector<std::string> facts;
    };
    const Case cases[] = {
        {"i'm fine keeps its topic", "I'm fine", {5}, {}},
        {"a name shadows the bare im", "I'm Sam", {6}, {"name=Sam"}},
        {"a number is no name", "i'm 19", {7}, {}},
        {"two captures of one group",
         "my name is Sam, call me Sammy",
         {8, 8},
         {"name=Sam", "name=Sammy"}},
        {"question without a value", "what is my name", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::MessageReading reading = knowledge.Read(c.typed, [] { return false; });
        const engine::CaptureMatches found =
            engine::MatchWithCaptures(knowledge, c.typed, reading.text);
        EXPECT_EQ(found.matches.Groups(), c.groups);
        std::vector<std::string> facts;
        for (const engine::CapturedFact& fact : found.OfCandidates())
            facts.push_back(fact.fact + "=" + fact.value);
        EXPECT_EQ(facts, c.facts);
    }
}

}  // namespace
