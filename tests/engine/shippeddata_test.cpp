// The knowledge base shipped in data/: it loads, every topic is answerable, every pattern can
// match, placeholders are filled, and everyday messages find their topic.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/captures.h"
#include "engine/delimitedlist.h"
#include "engine/knowledgebase.h"
#include "engine/knowledgeline.h"
#include "engine/matcher.h"
#include "engine/placeholders.h"
#include "engine/reactionconditions.h"
#include "engine/replyselection.h"
#include "engine/userplaceholders.h"
#include "platform/textfile.h"
#include "platform/wholenumber.h"
#include "spelling/hunspelldictionaries.h"
#include "tests/engine/enginetesting.h"
#include "tests/support/tempfolder.h"

namespace {

using engine::KnowledgeBase;
using engine::kTableSize;

// Each entry must occur in at least one shipped answer and needs its fact in the persona of the
// last test, so a new placeholder means changes in those places too.
const char* const kPlaceholders[] = {"[NAME]",     "[LOCATION]",  "[SIZE]",
                                     "[EYECOLOR]", "[HAIRCOLOR]", "[FIGURE]",
                                     "[AGE]",      "[SEX]",       "[HOBBIES]"};

// The folder comes from a macro set outside the source. The slash at the end lets file names be
// appended directly.
std::string DataFolder() {
    return std::string(PARLO_DATA_DIR) + "/";
}

// The base is loaded once and shared by all tests of the suite. They reach it through Knowledge(),
// which is const, so one test cannot change what the next one sees.
class ShippedData : public ::testing::Test {
  protected:
    // A failed load is kept and fails every test: raised here, it would only skip them.
    static void SetUpTestSuite() {
        knowledge_ = new KnowledgeBase();
        try {
            knowledge_->UseDictionaries(std::make_shared<spelling::HunspellShelf>());
            engine::LoadKnowledgeBase(*knowledge_, DataFolder());
        } catch (const std::exception& error) {
            // After an exception the base may be only partly filled. It is kept all the same, and
            // SetUp stops each test before its body reads it.
            loadError_ = new std::string(error.what());
        }
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running. The message dereferences the
        // pointer only when the check fails, which is when it is not null.
        ASSERT_EQ(loadError_, nullptr) << "loading " << DataFolder() << ": " << *loadError_;
    }
    // Both pointers go back to null so that a repeated run in the same process starts afresh. A
    // leftover error pointer would fail SetUp even after a good load.
    static void TearDownTestSuite() {
        delete knowledge_;
        knowledge_ = nullptr;
        delete loadError_;
        loadError_ = nullptr;
    }
    const KnowledgeBase& Knowledge() const { return *knowledge_; }

    // The answer-list numbers of every part of every alternative of the group's reaction.
    static std::vector<std::vector<int>> Alternatives(const std::string& reaction) {
        // Splits at ";" into alternatives, drops the conditions, then splits at "+" into parts.
        // "31?name;4+7" gives {31} and {4, 7}. Items are counted from 1, so both loops start there
        // and include the count.
        std::vector<std::vector<int>> result;
        for (int a = 1; a <= engine::CountItems(reaction, ';'); ++a) {
            // A condition on the user's facts ("31?name") says when, not which lists.
            const std::string alternative(
                engine::WithoutConditions(engine::GetItem(reaction, a, ';')));
            std::vector<int> parts;
            for (int p = 1; p <= engine::CountItems(alternative, '+'); ++p)
                parts.push_back(
                    platform::ParseWholeNumber(engine::GetItem(alternative, p, '+'), true));
            result.push_back(parts);
        }
        return result;
    }

  private:
    static KnowledgeBase* knowledge_;
    static std::string* loadError_;
};

// Null until a load has failed, which is what SetUp checks for.
KnowledgeBase* ShippedData::knowledge_ = nullptr;
std::string* ShippedData::loadError_ = nullptr;

TEST_F(ShippedData, files_are_windows_text_with_a_comment_first) {
    for (const char* name :
         {"KeyWords.PM2", "Answers.PM2", "Reactions.PM2", "Examples.PM2", "Substitutions.PM2"}) {
        SCOPED_TRACE(name);
        const std::string bytes = testsupport::ReadBytes(DataFolder() + name);
        // Must be fatal, since the check of the last two bytes below cannot work on an empty file.
        ASSERT_FALSE(bytes.empty());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                // The test for i > 0 comes first because a line feed as the very first byte has no
                // byte before it to look at.
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
            }
        }
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        // A comment is told from an entry by the lack of " = ", so a file that starts straight
        // with an entry fails here.
        const std::string first = bytes.substr(0, bytes.find("\r\n"));
        EXPECT_EQ(first.find(" = "), std::string::npos) << first;
    }
}

// These two lists get their own check because the topic test below visits only lists that some
// reaction names.
TEST_F(ShippedData, has_many_answers_for_no_match_and_for_repeats) {
    EXPECT_GE(Knowledge().Answers(1).size(), 8u);
    EXPECT_GE(Knowledge().Answers(2).size(), 5u);
}

TEST_F(ShippedData, answers_every_topic_from_lists_that_have_answers) {
    int topics = 0;
    for (int g = 1; g <= kTableSize; ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        const bool hasPatterns = !Knowledge().Keywords(g).empty();
        // Checked in both directions: patterns without a reaction would match with nothing to say,
        // and a reaction without patterns could not be reached by a match.
        EXPECT_EQ(hasPatterns, !Knowledge().Reaction(g).empty())
            << "patterns and reaction go together";
        if (!hasPatterns)
            continue;
        ++topics;
        EXPECT_GE(Knowledge().Keywords(g).size(), 3u);
        for (const auto& parts : Alternatives(Knowledge().Reaction(g))) {
            for (int list : parts) {
                // The range checks are fatal so that a number outside the table is never used to
                // look up answers in the line below.
                ASSERT_GE(list, 1);
                ASSERT_LE(list, kTableSize);
                EXPECT_FALSE(Knowledge().Answers(list).empty()) << "list " << list;
            }
        }
    }
    // Empty groups are skipped above, so without this floor an almost empty base would pass.
    EXPECT_GE(topics, 40);
}

TEST_F(ShippedData, has_patterns_whose_words_a_message_can_hold) {
    for (int g = 1; g <= kTableSize; ++g) {
        for (const std::string& written : Knowledge().Keywords(g)) {
            SCOPED_TRACE(written);
            // A capture is matched apart from the words (see AsMessage).
            const std::string pattern = engine::SplitCapture(written).words;
            // Turns "how*old*are*you" into "how old are you", the shortest message that holds the
            // words in the order of the pattern.
            std::string message = pattern;
            for (char& c : message)
                if (c == '*')
                    c = ' ';
            // A pattern's own words, written as a message, must match it: no empty word, no
            // capital, no byte that normalising removes.
            EXPECT_EQ(engine::NormaliseMessage(message), message);
            EXPECT_TRUE(engine::MatchPattern(pattern, message));
        }
    }
}

TEST_F(ShippedData, fills_every_placeholder_of_every_answer) {
    std::set<std::string> used;
    for (int n = 1; n <= kTableSize; ++n) {
        for (const std::string& answer : Knowledge().Answers(n)) {
            SCOPED_TRACE(answer);
            for (const char* placeholder : kPlaceholders) {
                const std::size_t first = answer.find(placeholder);
                if (first == std::string::npos)
                    continue;
                used.insert(placeholder);
                EXPECT_EQ(answer.find(placeholder, first + 1), std::string::npos)
                    << "only the first is filled";
            }
        }
    }
    // The set holds only entries of kPlaceholders and each once, so equal sizes mean that none is
    // missing.
    EXPECT_EQ(used.size(), std::size(kPlaceholders)) << "every placeholder is shown off";

    // In a composite answer a placeholder is filled once, so only one part may hold it.
    for (int g = 1; g <= kTableSize; ++g) {
        for (const auto& parts : Alternatives(Knowledge().Reaction(g))) {
            // A single part is one answer from one list, and the loop above has already made sure
            // that an answer holds each placeholder at most once.
            if (parts.size() < 2)
                continue;
            for (const char* placeholder : kPlaceholders) {
                int listsHolding = 0;
                for (int list : parts) {
                    // One answer with the placeholder is enough, as the reply may draw that one.
                    // For a reaction "4+7" with [NAME] somewhere in both lists the count is 2 and
                    // the check fails.
                    bool holds = false;
                    for (const std::string& answer : Knowledge().Answers(list))
                        holds = holds || answer.find(placeholder) != std::string::npos;
                    listsHolding += holds;
                }
                EXPECT_LE(listsHolding, 1) << "group " << g << " " << placeholder;
            }
        }
    }
}

TEST_F(ShippedData, finds_the_topic_of_everyday_messages) {
    struct Case {
        const char* name;
        const char* message;
        const char* pattern;  // a pattern of the expected topic
    };
    const Case cases[] = {
        {"greeting", "Hello there!", "hello"},
        {"how are you", "Hi, how are you?", "how*are*you"},
        {"name", "What's your name?", "whats*your*name"},
        {"age", "How old are you?", "how*old*are*you"},
        {"where from", "Where are you from?", "where*are*you*from"},
        {"hobbies", "What are your hobbies?", "your*hobbies"},
        {"weather", "Nice weather today, isn't it?", "weather"},
        {"music", "Do you like music?", "music"},
        {"films", "Seen a good movie lately?", "movie"},
        {"food", "I'm so hungry", "hungry"},
        {"pets", "I have a dog", "dog"},
        {"robot", "Are you a bot?", "are*you*a*bot"},
        {"thanks", "Thank you!", "thank*you"},
        {"insult", "You are stupid", "stupid"},
        {"goodbye", "Bye, see you later", "bye"},
        {"sex", "Are you a boy or a girl?", "boy*or*girl"},
        {"joke", "Tell me a joke", "tell*me*a*joke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The topic is looked up by one of its patterns, so the cases survive a renumbering of the
        // groups. The search ends at the lowest group that has the pattern.
        int expectedGroup = 0;
        for (int g = 1; g <= kTableSize && !expectedGroup; ++g)
            for (const std::string& pattern : Knowledge().Keywords(g))
                if (pattern == c.pattern)
                    expectedGroup = g;
        ASSERT_NE(expectedGroup, 0) << "no topic has the pattern " << c.pattern;
        // The message goes to the index as typed, without substitutions or typo reading. Other
        // topics may match too, as a greeting can in "Hi, how are you?", so only the presence of
        // the expected group is checked.
        const std::vector<int> candidates = Knowledge().Patterns().MatchingGroups(c.message);
        EXPECT_NE(std::find(candidates.begin(), candidates.end(), expectedGroup), candidates.end());
    }
}

// Lines as people type them reach the topic that the carefully written line reaches, and that
// topic alone: the short form, the stretched word or the typo is read as the word it stands for.
TEST_F(ShippedData, reads_everyday_typing_as_the_words_it_stands_for) {
    EXPECT_GE(Knowledge().Substitutions().Rules().size(), 80u);
    struct Case {
        const char* typed;
        const char* written;
    };
    const Case cases[] = {
        {"how old r u", "how old are you"},
        {"how old are u", "how old are you"},
        {"wat is ur name", "what is your name"},
        {"hiii", "hi"},
        {"thx", "thanks"},
        {"where u from", "where are you from"},
        {"nice weahter", "nice weather"},
        {"yess", "yes"},
        {"heyyy", "hey"},
        {"wie alt biste", "wie alt bist du"},
        {"gn8", "good night"},
    };
    platform::ClockRandom random;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Runs a whole reply and keeps only the candidates from its trace. The flags are new for
        // each call, so an earlier line has no influence, and the set merges a group that matched
        // with several patterns.
        const auto groups = [&](const char* message) {
            engine::UsedFlags flags;
            engine::ReplyTrace trace;
            engine::DrawReply(message, Knowledge(), flags, random, &trace);
            return std::set<int>(trace.candidates.begin(), trace.candidates.end());
        };
        const std::set<int> written = groups(c.written);
        // Needed before the comparison: if neither line reached a topic, two empty sets would be
        // equal and the case would pass.
        EXPECT_EQ(written.size(), 1u);
        EXPECT_EQ(groups(c.typed), written);
    }
}

// The examples are what users type: lower case, no apostrophes (messages lose them anyway, so an
// example with one would test less than it seems), and at least three for every topic.
TEST_F(ShippedData, has_three_examples_for_every_topic_written_as_users_type) {
    // Reads the file itself, because the spelling of the examples is to be checked as written on
    // disk.
    const std::vector<std::string> lines =
        platform::SplitTextLines(testsupport::ReadBytes(DataFolder() + "Examples.PM2"));
    std::map<int, int> examples;
    for (const std::string& line : lines) {
        const auto entry = engine::SplitKnowledgeLine(line);
        if (!entry)
            continue;
        SCOPED_TRACE(line);
        const int topic = engine::ReadTableNumber(entry->numberText);
        for (int k = 1; k <= engine::CountItems(entry->listText, ';'); ++k) {
            const std::string example = engine::GetItem(entry->listText, k, ';');
            EXPECT_FALSE(example.empty());
            // An example that proves a capture ("my name is Sam => name=Sam") keeps its capitals
            // and apostrophes: a capture takes the message as typed.
            if (example.find(" => ") == std::string::npos) {
                EXPECT_EQ(engine::LowerAscii(example), example);
                EXPECT_EQ(example.find('\''), std::string::npos);
            }
            // The map starts a new topic at 0. The loop below relies on the same: a topic without
            // any example reads as 0 and fails the minimum of 3.
            ++examples[topic];
        }
    }
    for (int g = 1; g <= kTableSize; ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        if (Knowledge().Keywords(g).empty())
            EXPECT_EQ(examples[g], 0) << "examples for a topic that does not exist";
        else
            EXPECT_GE(examples[g], 3);
    }
}

TEST_F(ShippedData, replies_to_every_pattern_without_error_or_unfilled_placeholder) {
    using engine::PersonaFact;
    // Holds a value for each of the nine placeholders, so a bracket left in a reply cannot be
    // blamed on a missing fact.
    enginetesting::FixedPersona persona;
    persona.facts = {{PersonaFact::Name, "Mia"},        {PersonaFact::Location, "Hamburg"},
                     {PersonaFact::Size, "170"},        {PersonaFact::EyeColor, "blue"},
                     {PersonaFact::HairColor, "brown"}, {PersonaFact::Figure, "slim"},
                     {PersonaFact::Age, "20"},          {PersonaFact::Sex, "0"},
                     {PersonaFact::Hobbies, "reading"}};
    platform::ClockRandom random;
    for (int round = 0; round < 3; ++round) {
        // Shared by all patterns of a round, so later replies are drawn with the marks of earlier
        // ones in place. Each round starts again with new flags.
        engine::UsedFlags flags;
        for (int g = 1; g <= kTableSize; ++g) {
            for (const std::string& pattern : Knowledge().Keywords(g)) {
                // A capture is given something to take.
                const engine::SplitPattern split = engine::SplitCapture(pattern);
                std::string message = split.words;
                for (char& c : message)
                    if (c == '*')
                        c = ' ';
                // For a pattern with the words "i*am" and a number capture the message becomes "i
                // am 19", with a text capture "i am Sam".
                if (split.capture)
                    message += split.capture->number ? " 19" : " Sam";
                SCOPED_TRACE(message);
                // Half the rounds with a user who told nothing.
                engine::UserFacts facts;
                // Of the rounds 0, 1 and 2 this holds for round 1, where four facts are set. The
                // other two leave the facts empty, so replies are tried with and without knowledge
                // of the user.
                if (round % 2 == 1)
                    for (const char* fact : {"name", "age", "home", "hobby"})
                        facts.Set(fact, "x");
                engine::ReplyContext context{Knowledge(), flags, persona, random, nullptr, &facts};
                // The calls run from the inside out: the reply is drawn, then the persona's facts
                // are filled in, then the user's name and facts.
                const std::string answer = engine::FillUserPlaceholders(
                    engine::FillPlaceholders(engine::DrawReply(message, context).answer, persona),
                    "ann", facts);
                EXPECT_FALSE(answer.empty());
                // Any opening bracket counts as a placeholder left over, so a shipped answer
                // cannot use one as ordinary text.
                EXPECT_EQ(answer.find('['), std::string::npos) << answer;
            }
        }
    }
}

}  // namespace
