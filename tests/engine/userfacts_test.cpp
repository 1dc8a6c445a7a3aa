// A user's facts, their placeholders in answers and the reaction alternatives that depend on them.
#include "engine/userfacts.h"

#include <gtest/gtest.h>

#include "engine/placeholders.h"
#include "engine/reactionconditions.h"
#include "engine/replyselection.h"
#include "engine/userplaceholders.h"
#include "tests/engine/enginetesting.h"

namespace {

using engine::UserFacts;

// Set reports by its result whether the fact was kept. A name with a blank in it or an empty name
// is refused, and so is a value of which cleaning leaves nothing.
TEST(UserFacts, names_are_letters_in_any_case_and_values_are_cleaned) {
    UserFacts facts;
    EXPECT_TRUE(facts.Set("Name", "Sam"));
    EXPECT_TRUE(facts.Set("NAME", "Sammy"));  // told again: replaced
    EXPECT_FALSE(facts.Set("na me", "x"));
    EXPECT_FALSE(facts.Set("", "x"));
    EXPECT_FALSE(facts.Set("age", "\r\n\x01"));
    // Control bytes are taken out without a blank in their place and the outer blanks are trimmed,
    // so the two words close up to "BadHomburg". A line break kept in the value would split the
    // fact over two lines of the file.
    EXPECT_TRUE(facts.Set("home", " Bad\r\nHomburg\x01 "));
    // ASSERT and not EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(facts.Find("name"), nullptr);
    EXPECT_EQ(*facts.Find("nAmE"), "Sammy");
    EXPECT_EQ(*facts.Find("home"), "BadHomburg");
    // A refused value leaves no entry behind, not even an empty one.
    EXPECT_FALSE(facts.Knows("age"));
    // Names are written in lower case however they were told. The name stays ahead of the home
    // although it was told twice, so replacing a value keeps its place.
    EXPECT_EQ(engine::FactsFileBytes(facts), "name = Sammy\r\nhome = BadHomburg\r\n");
}

TEST(UserFacts, file_lines_read_back_and_bad_lines_are_skipped) {
    UserFacts facts;
    // Three of these lines must leave no trace: one has no equals sign, one has a digit in its
    // name and one has an empty value. The loop runs on past them, so a bad line does not stop the
    // good ones after it.
    for (const char* line : {"name = Sam", "age = 19", "no equals", "b4d = x", "home = ",
                             "hobby = "
                             "a very long hobby that goes on and on and on"})
        engine::ReadFactsLine(line, facts);
    // The hobby is cut to its first 40 characters, which here ends in the middle of the last
    // "and".
    EXPECT_EQ(engine::FactsFileBytes(facts),
              "name = Sam\r\nage = 19\r\nhobby = a very long hobby that goes on and on an\r\n");
}

TEST(FillUserPlaceholders, fills_nick_known_facts_and_the_text_for_unknown_ones) {
    UserFacts facts;
    facts.Set("name", "Sam");
    // Facts whose values look like placeholders. If filled text were scanned again, the name would
    // turn into the age and the age into a persona value.
    UserFacts tricky;
    tricky.Set("name", "[USER:age]");
    tricky.Set("age", "[NAME]");
    struct Case {
        const char* name;
        const char* answer;
        // A pointer, so that the cases can share the three sets of facts built above and below.
        const UserFacts* facts;
        const char* nick;
        const char* filled;
    };
    const UserFacts none;
    // An unknown fact gives the text behind the bar, or nothing when there is none, which leaves
    // "Hi !". Whatever is not a complete placeholder stays as typed: small letters in the word
    // USER, an empty name, a blank in the name or a missing closing bracket.
    const Case cases[] = {
        {"empty", "", &facts, "ann", ""},
        {"none", "Hello!", &facts, "ann", "Hello!"},
        {"nick", "Hi [USER]!", &facts, "ann", "Hi ann!"},
        {"nick with brackets", "Hi [USER]!", &facts, "[ann]", "Hi [ann]!"},
        {"nick without control bytes", "Hi [USER]!", &facts, "a\x01n\rn", "Hi ann!"},
        {"known", "Hi [USER:name]!", &facts, "ann", "Hi Sam!"},
        {"known with text", "Hi [USER:name|you]!", &facts, "ann", "Hi Sam!"},
        {"every occurrence", "[USER:name] is [USER:name]", &facts, "ann", "Sam is Sam"},
        {"name in any case", "Hi [USER:NaMe]!", &facts, "ann", "Hi Sam!"},
        {"unknown with text", "Hi [USER:name|you]!", &none, "ann", "Hi you!"},
        {"unknown without", "Hi [USER:name]!", &none, "ann", "Hi !"},
        {"not a placeholder", "[user] [USER:] [USER:na me] [USER:x", &facts, "ann",
         "[user] [USER:] [USER:na me] [USER:x"},
        {"a fact never forms a placeholder", "[USER:name] [USER:age]", &tricky, "ann",
         "[USER:age] [NAME]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::FillUserPlaceholders(c.answer, c.nick, *c.facts), c.filled);
    }
}

TEST(FillUserPlaceholders, comes_after_the_persona_whose_values_it_does_not_refill) {
    enginetesting::FixedPersona persona;
    persona.facts[engine::PersonaFact::Name] = "Mia";
    UserFacts facts;
    facts.Set("name", "Sam");
    std::vector<engine::FilledPlaceholder> filled;
    // The persona's pass runs first, as the inner call, and must leave the user's placeholder
    // standing for the outer one. Told facts enter the text only after that pass, so a user who
    // gives "[NAME]" as a value does not get the persona's name put in.
    const std::string answer = engine::FillUserPlaceholders(
        engine::FillPlaceholders("I'm [NAME], you're [USER:name|you].", persona), "ann", facts,
        &filled);
    EXPECT_EQ(answer, "I'm Mia, you're Sam.");
    // The list holds what the user's pass filled, so the persona's name is not in it. The entry
    // keeps the placeholder whole, with the text behind its bar.
    ASSERT_EQ(filled.size(), 1u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(filled[0], (engine::FilledPlaceholder{"[USER:name|you]", "Sam"}));
}

TEST(DrawAlternative, prefers_alternatives_whose_facts_are_known) {
    struct Case {
        const char* name;
        const char* reaction;
        bool nameKnown;
        int draw;
        const char* lists;
        // The bounds the random source is asked for, which show how many alternatives were left to
        // choose from.
        std::vector<int> asked;
    };
    // With "30;31?name" and the name known, the plain alternative drops out and one is left, so
    // the bound is 1 and the draw 0 gives "31". An alternative with two conditions needs both.
    // When no alternative fits, the draw goes over all of them again: bound 2, draw 1, list "32".
    // A sum such as "31+32" is one alternative, and its condition covers the whole of it.
    const Case cases[] = {
        {"no conditions: one draw over all", "30;31", true, 1, "31", {2}},
        {"unknown: the plain one", "30;31?name", false, 0, "30", {1}},
        {"known: the conditioned one", "30;31?name", true, 0, "31", {1}},
        {"both facts needed", "30;31?name?age", true, 0, "30", {1}},
        {"nothing fits: all", "31?age;32?age", true, 1, "32", {2}},
        {"composite", "30;31+32?name", true, 0, "31+32", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enginetesting::ScriptedRandom random({c.draw});
        // Age is unknown in every case, since this answers true for the name alone.
        const auto known = [&](std::string_view fact) { return c.nameKnown && fact == "name"; };
        EXPECT_EQ(engine::DrawAlternative(c.reaction, random, known).lists, c.lists);
        EXPECT_EQ(random.asked, c.asked);
    }
}

// A base with captures and answers that use the user's facts.
engine::KnowledgeBase FactsBase() {
    // Group 5 captures the name, group 6 asks for it and has one alternative for each state of
    // knowledge, and group 7 has a greeting with the name and one without. The two tests below
    // share this base.
    engine::KnowledgeBase knowledge;
    knowledge.AddKeyword(5, "my*name*is*{name}");
    knowledge.AddKeyword(6, "whats*my*name");
    knowledge.AddKeyword(7, "hello");
    knowledge.AddAnswer(1, "What?");
    knowledge.AddAnswer(2, "Again?");
    knowledge.AddAnswer(10, "Nice to meet you, [USER:name]!");
    knowledge.AddAnswer(30, "You haven't told me.");
    knowledge.AddAnswer(31, "You're [USER:name]!");
    knowledge.AddAnswer(40, "Hello [USER:name]!");
    knowledge.AddAnswer(40, "Hi!");
    knowledge.SetReaction(5, "10");
    knowledge.SetReaction(6, "30;31?name");
    knowledge.SetReaction(7, "40");
    return knowledge;
}

TEST(DrawReply, keeps_told_facts_and_answers_with_them) {
    const engine::KnowledgeBase knowledge = FactsBase();
    enginetesting::FixedPersona persona;
    struct Step {
        const char* message;
        const char* answer;  // before the placeholders are filled
        std::vector<int> asked;
    };
    const Step steps[] = {
        {"hello", "Hi!", {1, 1, 1}},  // the greeting by name is skipped: one answer left
        {"whats my name", "You haven't told me.", {1, 1, 1}},
        {"My name is Sam", "Nice to meet you, [USER:name]!", {1, 1, 1}},
    };
    // Flags and facts live across the steps as in one conversation, while the random source is new
    // in each step so that its list of bounds starts empty.
    engine::UsedFlags flags;
    UserFacts facts;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        enginetesting::ScriptedRandom random;
        engine::ReplyTrace trace;
        engine::ReplyContext context{knowledge, flags, persona, random, &trace, &facts};
        // DrawReply chooses the answer but does not fill it, so the placeholder is still in the
        // text.
        EXPECT_EQ(engine::DrawReply(step.message, context).answer, step.answer);
        EXPECT_EQ(random.asked, step.asked);
    }
    // The name keeps the capital it was typed with, although the keyword is written in small
    // letters.
    EXPECT_EQ(engine::FactsFileBytes(facts), "name = Sam\r\n");

    // Clearing the flags lets this second round draw as if no answer had been given yet. The facts
    // stay, and they alone turn the same question towards the other alternative.
    flags = {};
    enginetesting::ScriptedRandom random({0, 0, 0});
    engine::ReplyTrace trace;
    engine::ReplyContext context{knowledge, flags, persona, random, &trace, &facts};
    EXPECT_EQ(engine::DrawReply("whats my name", context).answer, "You're [USER:name]!");
    EXPECT_EQ(trace.alternative, "31?name");
    flags = {};
    // With the name known both greetings can be drawn, and the expected one is the first that was
    // added to the list.
    EXPECT_EQ(engine::DrawReply("hello", context).answer, "Hello [USER:name]!");
}

TEST(DrawReply, without_facts_a_capture_still_decides_the_match_but_nothing_is_kept) {
    const engine::KnowledgeBase knowledge = FactsBase();
    engine::UsedFlags flags;
    enginetesting::ScriptedRandom random;
    engine::ReplyTrace trace;
    // This form of the call takes no facts, so the capture has nowhere to go: the message matches,
    // yet the trace remembers nothing.
    EXPECT_TRUE(engine::DrawReply("my name is Sam", knowledge, flags, random, &trace).matched);
    EXPECT_TRUE(trace.remembered.empty());
    // The capture needs at least some text. With nothing behind "is" the keyword does not match.
    EXPECT_FALSE(engine::DrawReply("my name is", knowledge, flags, random).matched);
}

}  // namespace
