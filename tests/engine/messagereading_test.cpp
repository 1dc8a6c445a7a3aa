// Reading a message before matching: short forms replaced, stretched words shortened and typos
// mended, each only where the rules allow and never for a word the dictionary accepts, and the
// substitutions file loaded beside the others.
#include "engine/messagereading.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/knowledgebase.h"
#include "engine/replyselection.h"
#include "tests/engine/enginetesting.h"
#include "tests/support/scriptedfiles.h"
#include "tests/support/tempfolder.h"

namespace engine {
// Checks how a message is read before patterns are matched: short forms are replaced, words that
// no pattern knows are shortened or mended, and the changes are recorded. The tests build a
// KnowledgeBase with BaseWith and compare the text from ReadAs, load rules from files, or call
// DrawReply to see when the setting and the dictionary are asked. PrintTo stands in the namespace
// of ReadChange because GoogleTest finds it by argument-dependent lookup; it makes failed
// comparisons readable.
void PrintTo(const ReadChange& change, std::ostream* out) {
    *out << change.typed << " -> " << change.read;
}
}  // namespace engine

namespace {

using engine::KnowledgeBase;
using engine::ReadChange;

struct Rule {
    const char* shortForm;
    const char* replacement;
};

// All patterns go into group 1, since reading depends on the words they hold and not on their
// group. No dictionary is set here, so typos and double end letters stay as typed.
KnowledgeBase BaseWith(const std::vector<const char*>& patterns, const std::vector<Rule>& rules) {
    KnowledgeBase knowledge;
    for (const char* pattern : patterns)
        knowledge.AddKeyword(1, pattern);
    // The result of AddSubstitution is dropped, so a rule that is refused would be missing without
    // notice.
    for (const Rule& rule : rules)
        knowledge.AddSubstitution(rule.shortForm, rule.replacement);
    return knowledge;
}

// The same with a dictionary of the words given.
KnowledgeBase BaseWith(const std::vector<const char*>& patterns, const std::vector<Rule>& rules,
                       std::set<std::string> dictionary) {
    KnowledgeBase knowledge = BaseWith(patterns, rules);
    // A dictionary without words is not the same as no dictionary: with an empty one every word
    // counts as unknown and may be mended, with none no typo is mended.
    knowledge.UseDictionaries(std::make_shared<enginetesting::ListedWords>(std::move(dictionary)));
    return knowledge;
}

// The setting is passed as a callable, which lets Read ask for it only when it matters. The
// recorded changes are dropped; tests that need them call Read themselves.
std::string ReadAs(const KnowledgeBase& knowledge, const std::string& message,
                   bool repairTypos = true) {
    return knowledge.Read(message, [&] { return repairTypos; }).text;
}

// "how r u" is taken as a phrase before its single words are tried, while in "how old r u" the
// phrase does not stand and "r" and "u" are replaced one by one. The rules "u" to "you" and "you"
// to "u" are both present to show that a replaced word is not looked up again.
TEST(Substitutions, replace_whole_words_longest_first_and_only_once) {
    // Short forms are normalised like messages, so the rule written as "Cya!" matches a typed
    // "cya".
    const KnowledgeBase knowledge = BaseWith({"how*are*you"}, {{"u", "you"},
                                                               {"r", "are"},
                                                               {"ur", "your"},
                                                               {"thx", "thanks"},
                                                               {"how r u", "how are you doing"},
                                                               {"you", "u"},
                                                               {"wie gehts", "wie geht es"},
                                                               {"gn8", "gute nacht"},
                                                               {"Cya!", "see you"}});
    struct Case {
        const char* name;
        const char* message;
        const char* readAs;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"blank", "   ", ""},
        {"no short form", "Hello, how old are they?", "hello how old are they"},
        {"one word", "thx!", "thanks"},
        {"several words", "how old r u", "how old are you"},
        {"a phrase", "wie gehts?", "wie geht es"},
        {"longest first", "How r u?", "how are you doing"},
        {"the phrase only where all its words stand", "how r we", "how are we"},
        {"a replacement is not read again", "u", "you"},
        {"a replaced word is not replaced back", "you", "u"},
        {"words inside other words stay", "thxx ur urgent rush", "thxx your urgent rush"},
        {"a digit belongs to the word", "gn8 gn", "gute nacht gn"},
        {"a short form written with punctuation", "cya", "see you"},
        {"a leading blank stays", "?u", " you"},
        {"capitals", "THX U", "thanks you"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAs(knowledge, c.message), c.readAs);
    }
}

TEST(Substitutions, record_what_was_typed_and_what_is_read) {
    const KnowledgeBase knowledge = BaseWith({"old"}, {{"u", "you"}, {"how r u", "how are you"}});
    const engine::MessageReading reading =
        knowledge.Read("How r u, how old r u?", [] { return true; });
    // The "r" stays, because it occurs only inside the phrase and has no rule of its own.
    EXPECT_EQ(reading.text, "how are you how old r you");
    // Changes come in the order of the message. The third value is the place of the rule counted
    // from zero: the phrase was added second and has 1, "u" was added first and has 0.
    EXPECT_EQ(reading.changes,
              (std::vector<ReadChange>{{"how r u", "how are you", 1}, {"u", "you", 0}}));
}

// Rules are compared after normalising. "U" becomes "u" and is a repeat, so the first rule stays;
// "!!" and ":-)" have no words left, so a rule with either on one side is refused.
TEST(Substitutions, leave_out_rules_without_words_and_repeated_short_forms) {
    KnowledgeBase knowledge;
    EXPECT_TRUE(knowledge.AddSubstitution("u", "you"));
    EXPECT_FALSE(knowledge.AddSubstitution("U", "yours"));
    EXPECT_FALSE(knowledge.AddSubstitution("!!", "wow"));
    EXPECT_FALSE(knowledge.AddSubstitution("lol", ":-)"));
    EXPECT_EQ(knowledge.Substitutions().Rules().size(), 1u);
    EXPECT_EQ(ReadAs(knowledge, "u lol"), "you lol");
}

// Unlike the other three files this one may be missing, and reading then goes on without rules.
// Its lines follow the same form: "u=you" and "r =are" lack the spaced equals sign and are
// ignored.
TEST(Substitutions, load_from_the_file_beside_the_knowledge_files_when_it_exists) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        const char* readAs;
    };
    // In the last row b and e are written as escapes, because as plain letters they would be read
    // as further hex digits of the umlaut before them.
    const Case cases[] = {
        {"missing file", nullptr, "how old r u"},
        {"empty file", "", "how old r u"},
        {"comments only", "Short forms\r\nu=you\r\nr =are\r\n", "how old r u"},
        {"rules", "Short forms\r\nu = you\r\nr = are\r\nu = yours\r\n", "how old are you"},
        {"Windows-1252", "f\xFCr = for\r\nu = \xFC\x62\x65r\r\n", "how old r \xFC\x62\x65r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        testsupport::WriteBytes(folder / "KeyWords.PM2", "1 = how*old*are*you\r\n");
        testsupport::WriteBytes(folder / "Answers.PM2", "");
        testsupport::WriteBytes(folder / "Reactions.PM2", "1 = 3\r\n");
        if (c.file != nullptr)
            testsupport::WriteBytes(folder / "Substitutions.PM2", c.file);
        KnowledgeBase knowledge;
        knowledge.AddSubstitution("how", "who");  // a reload forgets earlier rules
        engine::LoadKnowledgeBase(knowledge, folder.Path());
        EXPECT_EQ(ReadAs(knowledge, "How old r u?"), c.readAs);
    }
}

// Through the file seam, since the superuser is never refused a read: a file that is there but
// cannot be read raises its error and is not taken for a missing one.
TEST(Substitutions, a_file_that_is_there_but_cannot_be_read_raises_its_error) {
    struct Case {
        const char* name;
        std::deque<int> openErrors, readErrors;
        const char* error;
    };
    // The numbers are errno values for the scripted calls: the first row fails at opening, the
    // second opens the file and fails at reading.
    const Case cases[] = {
        {"the open refused", {EACCES}, {}, "Access denied"},
        {"a read that fails", {}, {EIO}, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        // The file really exists, so the scripted error is the one reason for the failure.
        testsupport::WriteBytes(folder / "Substitutions.PM2", "u = you\r\n");
        testsupport::ScriptedFiles files;
        files.openErrors = c.openErrors;
        files.readErrors = c.readErrors;
        engine::Substitutions substitutions;
        EXPECT_ERROR_MSG(
            engine::LoadSubstitutions(substitutions, folder / "Substitutions.PM2", files.Calls()),
            c.error);
        // Makes sure the scripted errors were reached, so the message came from the step the row
        // is about.
        EXPECT_TRUE(files.AllUsed());
        // A failed load must not leave part of the rules behind.
        EXPECT_TRUE(substitutions.Empty());
    }
}

// Runs of three or more letters are cut to one letter first and to two only if that gives no known
// word: "cooool" becomes "col", which nothing knows, then "cool". "sooooo" stops at "so" although
// "soo" is a pattern word too.
TEST(WordRepair, shortens_stretched_words_that_no_pattern_knows) {
    // The words of a pattern count one by one, so "so*cool" makes both "so" and "cool" known.
    // Short forms count as well: "thxxxx" is cut to "thx" and then replaced by "thanks".
    const KnowledgeBase knowledge =
        BaseWith({"hi", "hey", "so*cool", "soo", "good", "bye", "sch\xF6n", "1000", "zzz", "hello"},
                 {{"thx", "thanks"}}, {"schifffahrt"});
    struct Case {
        const char* name;
        const char* message;
        const char* readAs;
    };
    // Words with digits are left alone; otherwise "10000" would be one added character away from
    // the pattern word "1000". In "hellooo" only the run of three is cut, the double l stays.
    const Case cases[] = {
        {"to one letter", "hiii", "hi"},
        {"the last letter", "heyyyyy", "hey"},
        {"to two letters when one gives no pattern word", "cooool", "cool"},
        {"one letter first", "sooooo", "so"},
        {"every run", "byyyyeeee", "bye"},
        {"a known word stays", "zzz good", "zzz good"},
        {"runs of three and four", "goood gooood", "good good"},
        {"a run of two inside stays", "hiio", "hiio"},
        {"the double of the word stays", "hellooo", "hello"},
        {"a dictionary word stays", "schifffahrt", "schifffahrt"},
        {"no pattern word either way", "hmmmm", "hmmmm"},
        {"digits are not stretched", "10000", "10000"},
        {"nor mended", "100000 1000x", "100000 1000x"},
        {"capitals", "HIIII", "hi"},
        {"umlauts", "sch\xF6\xF6\xF6n", "sch\xF6n"},
        {"to a short form", "thxxxx", "thanks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAs(knowledge, c.message), c.readAs);
    }
}

// One edit is a letter dropped, added or changed, or two neighbours swapped. "sporta" is one edit
// from both "sport" and "sports" and stays, as choosing between them would be a guess.
TEST(WordRepair, mends_a_typo_one_edit_from_exactly_one_pattern_word) {
    // Words on either side of a rule are known and not mended: "thank" stays although "thanks" is
    // one letter away, because it occurs in "thank you". Short forms are no targets either, so
    // "whatz" does not become "whats".
    const std::vector<Rule> rules = {
        {"whats", "what is"}, {"spaces", "space"}, {"ty", "thank you"}};
    // The last argument is an empty dictionary, so nothing is protected by it and the rows test
    // the edit rules alone.
    const KnowledgeBase knowledge =
        BaseWith({"weather", "where*from", "favourite*music", "thanks", "sport", "sports",
                  "gr\xFC\xDF\x65", "light", "night", "hello"},
                 rules, {});
    struct Case {
        const char* name;
        const char* message;
        const char* readAs;
    };
    const Case cases[] = {
        {"a letter dropped", "nice wether", "nice weather"},
        {"a letter added", "nice weatheer", "nice weather"},
        {"a letter changed", "nice weathor", "nice weather"},
        {"neighbours swapped", "nice waether", "nice weather"},
        {"at the ends", "hellp xthanks", "hello thanks"},
        {"two edits are too many", "nice wetter", "nice wetter"},
        {"a known word stays", "sport and sports", "sport and sports"},
        {"two candidates mend nothing", "sporta", "sporta"},
        {"two candidates again", "sight", "sight"},
        {"a word shorter than five letters stays", "whee frmo", "whee frmo"},
        {"a word of a substitution stays", "thank spaces", "thank space"},
        {"a typo of a short form is no pattern word", "whatz", "whatz"},
        {"capitals", "NICE WETHER", "nice weather"},
        {"umlauts", "gr\xFC\xDF\x65n gr\xFC\x73\x65", "gr\xFC\xDF\x65 gr\xFC\xDF\x65"},
        {"several", "favorite musik", "favourite music"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAs(knowledge, c.message), c.readAs);
        // The comparison base has the same rules but no patterns, so it has no word to mend
        // towards and can only substitute. Equal results show that switching the setting off
        // removes the mending and nothing else.
        EXPECT_EQ(ReadAs(knowledge, c.message, false), ReadAs(BaseWith({}, rules, {}), c.message))
            << "with typo repair off only substitutions change words";
    }
}

TEST(WordRepair, asks_for_the_setting_only_when_a_typo_would_be_mended) {
    KnowledgeBase knowledge = BaseWith({"weather"}, {}, {});
    knowledge.AddKeyword(2, "nice");
    // List 1 answers messages that match nothing, which the second call below needs.
    knowledge.AddAnswer(1, "what?");
    knowledge.AddAnswer(3, "weather!");
    knowledge.SetReaction(1, "3");
    knowledge.SetReaction(2, "3");
    enginetesting::FixedPersona persona;
    // Draws may fall anywhere, because both groups lead to list 3 and the checks do not depend on
    // which one is chosen.
    platform::ClockRandom random;
    engine::UsedFlags flags;
    engine::ReplyTrace trace;
    engine::ReplyContext context{knowledge, flags, persona, random, &trace};

    EXPECT_TRUE(engine::DrawReply("nice weather", context).matched);
    // Both words are pattern words, so no repair comes up and the persona is not asked.
    EXPECT_EQ(persona.repairTyposAsked, 0);

    persona.repairTypos = false;
    EXPECT_FALSE(engine::DrawReply("wether", context).matched);
    // Asked once for the misspelt word, and with the answer no it stays as typed and matches
    // nothing.
    EXPECT_EQ(persona.repairTyposAsked, 1);

    persona.repairTypos = true;
    // Clears what the earlier replies marked, so that the match in the next call does not depend
    // on them.
    flags.Clear();
    EXPECT_TRUE(engine::DrawReply("wether", context).matched);
    EXPECT_EQ(trace.candidates, std::vector<int>{1});
    // The empty third value marks a repair, which comes from no rule.
    EXPECT_EQ(trace.reading.changes, (std::vector<ReadChange>{{"wether", "weather", {}}}));
}

// The dictionary has the last word: what it accepts was meant as typed, whichever pattern word is
// one edit away; only words it does not know are mended.
TEST(WordRepair, never_reads_a_word_the_dictionary_accepts_as_another) {
    // Many dictionary words are chosen one edit from a pattern word: "tried" and "tired", "could"
    // and "cold", "dance" and "danke". Each would be changed if the dictionary were not asked.
    const KnowledgeBase knowledge = BaseWith(
        {"tired", "cold", "there", "cooking", "eating", "kids", "shopping", "danke", "weather",
         "hi", "yes", "fre", "sch\xF6n", "sport", "sports", "gr\xFC\xDF\x65", "hello"},
        {{"thx", "thanks"}},
        {"have", "you", "tried", "could", "three", "looking", "dating", "kinds", "hopping", "dance",
         "free", "schon", "wether", "gr\xFC\xDF\x65n", "they're", "nice"});
    struct Case {
        const char* name;
        const char* message;
        const char* readAs;
    };
    // "theyre" is one letter more than the pattern word "there". It stays because the dictionary
    // holds "they're", whose apostrophe normalising has deleted from the message. "hii" and "yess"
    // are too short for typo repair and are mended by the rule for a double letter at the end;
    // "free" escapes that rule, though "fre" is a pattern word, because the dictionary accepts it.
    const Case cases[] = {
        {"words of the dictionary stay", "have you tried origami", "have you tried origami"},
        {"common words next to pattern words", "could three looking dating kinds hopping dance",
         "could three looking dating kinds hopping dance"},
        {"a word one edit from a pattern word", "nice wether", "nice wether"},
        {"a typo no dictionary knows", "nice weahter", "nice weather"},
        {"capitals", "Tried WEAHTER", "tried weather"},
        {"a contraction without its apostrophe", "theyre", "theyre"},
        {"two candidates mend nothing", "sporta", "sporta"},
        {"a digit in the word", "weath3r weather2 hii2", "weath3r weather2 hii2"},
        {"umlauts in the dictionary", "schon gr\xFC\xDF\x65n", "schon gr\xFC\xDF\x65n"},
        {"umlauts of a typo",
         "sch\xF6m gr\xFC\xDF"
         "ee",
         "sch\xF6n gr\xFC\xDF\x65"},
        {"a double at the end", "hii yess", "hi yes"},
        {"a double at the end of a short form", "thxx", "thanks"},
        {"a dictionary word with a double at the end", "free", "free"},
        {"a double at the end of a word no pattern holds", "helloo hmm", "hello hmm"},
        {"a stretch", "hiiii", "hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAs(knowledge, c.message), c.readAs);
    }
}

// Without a dictionary nothing tells a typo from a word the patterns do not use: typos and end
// doubles stay, and everything else reads as before.
TEST(WordRepair, without_a_dictionary_mends_no_typo) {
    const std::vector<const char*> patterns = {"weather", "hi", "yes", "how*are*you"};
    const std::vector<Rule> rules = {{"u", "you"}, {"r", "are"}};
    // The two bases cover both ways to be without a dictionary: none was set, or one was set and
    // its Open gives nullptr. Reading must come out the same.
    KnowledgeBase none = BaseWith(patterns, rules);
    KnowledgeBase notLoaded = BaseWith(patterns, rules);
    notLoaded.UseDictionaries(std::make_shared<enginetesting::ListedWords>(
        std::set<std::string>{"yess"}, /*loads=*/false));
    for (const KnowledgeBase* knowledge : {&none, &notLoaded}) {
        EXPECT_EQ(ReadAs(*knowledge, "nice weahter"), "nice weahter");
        EXPECT_EQ(ReadAs(*knowledge, "hii yess"), "hii yess");
        // A run of three or more letters is taken as stretched even without a dictionary, so
        // "hiiii" is cut, while the double in "hii" above is not.
        EXPECT_EQ(ReadAs(*knowledge, "hiiii how r u"), "hi how are you");
    }
}

TEST(WordRepair, asks_the_dictionary_only_about_words_that_would_change) {
    KnowledgeBase knowledge = BaseWith({"weather", "hi"}, {{"u", "you"}});
    // The test keeps its own pointer to look at the records later. The dictionary accepts no word,
    // so it never stops a repair.
    const auto words = std::make_shared<enginetesting::ListedWords>();
    knowledge.UseDictionaries(words);
    knowledge.AddAnswer(1, "what?");
    knowledge.AddAnswer(3, "weather!");
    knowledge.SetReaction(1, "3");

    EXPECT_EQ(ReadAs(knowledge, "hi u, nice weather and many other words"),
              "hi you nice weather and many other words");
    // Not even opened, although "many" and "other" are unknown: no pattern word is near enough for
    // them to change. Replacing "u" needs no dictionary.
    EXPECT_TRUE(words->opened.empty());
    EXPECT_TRUE(words->asked.empty());

    EXPECT_EQ(ReadAs(knowledge, "weahter hii"), "weather hi");
    // Two words need the dictionary but it is opened once. The names are the ones used when Read
    // is given none.
    EXPECT_EQ(words->opened, std::vector<std::string>{"en_US,de_DE"}) << "once per message";
    // Words are asked in message order and once each.
    EXPECT_EQ(words->asked, (std::vector<std::string>{"weahter", "hii"}));

    // Reply selection opens the persona's dictionaries, and only when a word would change.
    words->opened.clear();
    enginetesting::FixedPersona persona;
    // Differs from the names seen above, so the last check proves that they come from the persona.
    persona.dictionaries = "en_GB";
    platform::ClockRandom random;
    engine::UsedFlags flags;
    engine::ReplyContext context{knowledge, flags, persona, random};
    EXPECT_TRUE(engine::DrawReply("weather", context).matched);
    EXPECT_TRUE(words->opened.empty());
    // Resets the marks of the reply just drawn, so the same group can be matched afresh.
    flags.Clear();
    EXPECT_TRUE(engine::DrawReply("weahter", context).matched);
    EXPECT_EQ(words->opened, std::vector<std::string>{"en_GB"});
}

}  // namespace
