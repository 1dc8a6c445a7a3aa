// The shipped knowledge base read with the system's spelling dictionaries, as the robot reads
// users' lines: words of the dictionaries are never read as other words, lines typed the way
// people type reach their topic, and carefully written questions always do.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/knowledgebase.h"
#include "engine/replyselection.h"
#include "platform/cp1252.h"
#include "spelling/hunspelldictionaries.h"

namespace {

using engine::KnowledgeBase;

// The knowledge base and the dictionary shelf are static, so they are built once for the whole
// suite and every test here reads the same two objects. A test that changed either would alter
// what the tests after it measure. Anything a single test needs for itself, such as used flags or
// a trace, belongs in the helpers or in the test body.
class ShippedReading : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        knowledge_ = new KnowledgeBase();
        shelf_ = std::make_shared<spelling::HunspellShelf>();
        // The knowledge base is given the same shelf that SetUp inspects, so a dictionary problem
        // found there concerns the very dictionaries these readings use.
        knowledge_->UseDictionaries(shelf_);
        engine::LoadKnowledgeBase(*knowledge_, std::string(PARLO_DATA_DIR) + "/");
    }
    static void TearDownTestSuite() {
        // The knowledge base goes first, so the suite's own hold on the shelf lasts until nothing
        // here can read through it.
        delete knowledge_;
        knowledge_ = nullptr;
        shelf_.reset();
    }
    // Runs before each test. A failed ASSERT in SetUp keeps the test body from running, so a
    // machine without the dictionaries shows the shelf's note as the reason and not a long list of
    // misread words.
    void SetUp() override {
        // The build and test set-up installs both dictionaries: without them nothing is measured.
        ASSERT_NE(shelf_->Open(engine::kDefaultDictionaries), nullptr) << shelf_->OpenNote();
        // Checked after Open, since the note speaks of that attempt. A note left beside a usable
        // result fails as well.
        ASSERT_EQ(shelf_->OpenNote(), "");
    }

    static engine::MessageReading Read(const std::string& message) {
        return knowledge_->Read(message, [] { return true; });
    }

    // The groups the message reaches, as reply selection finds them.
    static std::set<int> Topics(const std::string& message) {
        // Flags, trace and random source are new for each call, so no line's topics depend on a
        // line read before it. The drawn reply is thrown away: it may differ from run to run
        // because the random source is a clock, while the candidates are what the tests compare.
        // Putting them in a set drops repeats and their order.
        engine::UsedFlags flags;
        engine::ReplyTrace trace;
        platform::ClockRandom random;
        engine::DrawReply(message, *knowledge_, flags, random, &trace);
        return {trace.candidates.begin(), trace.candidates.end()};
    }

    static KnowledgeBase* knowledge_;
    static std::shared_ptr<spelling::HunspellShelf> shelf_;
};

// Static members that are not inline need one definition outside the class. Both start out null
// and are filled by SetUpTestSuite before the first test runs.
KnowledgeBase* ShippedReading::knowledge_ = nullptr;
std::shared_ptr<spelling::HunspellShelf> ShippedReading::shelf_;

// Every stem of a dictionary file (its words up to the flags), in Windows-1252; words with
// characters outside it are left out.
std::vector<std::string> DictionaryWords(const std::string& path) {
    // A file that cannot be opened gives no lines and so an empty list, not an error. The caller
    // has to check the size of what it gets.
    std::ifstream in(path);
    std::vector<std::string> words;
    std::string line;
    std::getline(in, line);  // the number of entries
    while (std::getline(in, line)) {
        // The test for an empty line comes first because the others look at the first character.
        // Lines starting with a blank, a tab or a number sign hold no stem.
        if (line.empty() || line[0] == '\t' || line[0] == ' ' || line[0] == '#')
            continue;
        // An entry such as "walk/DGS" gives "walk". Without a slash find returns npos, and substr
        // then takes the whole line.
        const std::string word = line.substr(0, line.find('/'));
        const QString text = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
        const std::string bytes = platform::ToCp1252(text);
        // The way there and back shows whether the code page can hold the word: a character it
        // lacks cannot return as itself, so the two texts differ and the word is dropped. This
        // keeps altered words out of the sample, where they would count as misread through no
        // fault of the reading.
        if (platform::FromCp1252(bytes) == text)
            words.push_back(bytes);
    }
    return words;
}

// Capital letters lowered, umlauts included, as a user typing in lower case writes the word.
std::string LowerCase(std::string word) {
    // The word was passed by value, so changing it through the reference leaves the caller's
    // string as it was.
    for (char& c : word) {
        // A plain char may be signed, and a byte such as 0xC4 would then be negative and match
        // none of the comparisons below.
        const auto byte = static_cast<unsigned char>(c);
        // In Windows-1252 these capitals lie 0x20 below their small letters: 'A' 0x41 becomes
        // 0x61, and the umlauts 0xC4, 0xD6 and 0xDC become 0xE4, 0xF6 and 0xFC. Other accented
        // capitals, such as 0xC9, stay as they are.
        if ((byte >= 'A' && byte <= 'Z') || byte == 0xC4 || byte == 0xD6 || byte == 0xDC)
            c = static_cast<char>(byte + 0x20);
    }
    return word;
}

// Measures both dictionaries by sampling and tolerates at most one misread word in a thousand,
// unlike the short list of common words further down, where none may change.
TEST_F(ShippedReading, reads_dictionary_words_as_themselves) {
    for (const char* name : {"en_US", "de_DE"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> words =
            DictionaryWords(std::string("/usr/share/hunspell/") + name + ".dic");
        // Guards against a missing or cut-off file. With no words there would be no misreadings
        // either, and the limit at the end would hold as 0 <= 0 without anything having been
        // measured.
        ASSERT_GT(words.size(), 40000u);
        int sampled = 0;
        std::vector<std::string> misread;
        // Every seventh word: a sample spread over the whole alphabet, the same on every run.
        for (std::size_t i = 0; i < words.size(); i += 7) {
            // Each sampled word is read as the dictionary spells it and again in lower case. A
            // word without capitals is therefore read twice and counts twice in the sample, and a
            // misreading of it counts twice too.
            for (const std::string& typed : {words[i], LowerCase(words[i])}) {
                ++sampled;
                const engine::MessageReading reading = Read(typed);
                // Any recorded change counts as a misreading, whatever the resulting text looks
                // like.
                if (!reading.changes.empty())
                    misread.push_back(typed + " -> " + reading.text);
            }
        }
        std::string list;
        for (const std::string& m : misread)
            list += "\n  " + m;
        // Printed on passing runs too, so a rise in misreadings can be seen before it crosses the
        // limit.
        std::printf("%s: %zu of %d sampled words read as other words:%s\n", name, misread.size(),
                    sampled, list.c_str());
        // One in a thousand, worked out in whole numbers. The smallest list the check above lets
        // through, 40001 words, gives 5715 sampled words and 11430 readings: 11 misreadings pass
        // (11000 <= 11430) and 12 fail. The cast keeps both sides unsigned.
        EXPECT_LE(misread.size() * 1000, static_cast<std::size_t>(sampled)) << list;
    }
}

TEST_F(ShippedReading, reads_common_words_as_themselves) {
    // Many of these have a neighbour one or two letters away that is a word too, such as "quite"
    // and "quiet", "diner" and "dinner" or "heute" and "leute", and these are easy to swap by
    // correcting. The bytes are Windows-1252. In the word ending in "de" those two letters are
    // written as escapes, because a hex escape takes in every hex digit that follows and would
    // swallow them.
    const char* const words[] = {
        "tried",  "could",   "three",   "looking", "dating",  "kinds",    "hopping",       "dance",
        "there",  "tired",   "cooking", "eating",  "kids",    "cold",     "shopping",      "danke",
        "weird",  "wether",  "though",  "through", "thought", "quite",    "quiet",         "where",
        "were",   "whether", "their",   "these",   "those",   "loving",   "living",        "lying",
        "hoping", "hopeful", "dinner",  "diner",   "later",   "latter",   "tree",          "free",
        "sweet",  "sweat",   "works",   "words",   "worlds",  "beach",    "bench",         "dates",
        "gates",  "night",   "right",   "might",   "light",   "fight",    "movies",        "moves",
        "songs",  "sings",   "books",   "looks",   "cooks",   "hooks",    "games",         "names",
        "friend", "fiend",   "travel",  "gravel",  "career",  "carrier",  "angry",         "hungry",
        "sports", "spots",   "heute",   "leute",   "bitte",   "bitter",   "danken",        "denken",
        "machen", "lachen",  "sagen",   "fragen",  "schon",   "sch\xF6n", "m\xFC\x64\x65", "hallo",
        "halle",  "morgen",  "sorgen",  "abend",   "arbeit",  "reisen",   "weisen",        "tanzen",
        "kannst", "musst",   "willst",  "spielen", "spiegel",
    };
    for (const char* word : words) {
        SCOPED_TRACE(word);
        // The second Read stands behind the failure message and runs only when the check fails.
        EXPECT_EQ(Read(word).changes.size(), 0u) << "read as " << Read(word).text;
    }
}

// Each line and the group it should reach (and no other).
struct TypedLine {
    // Bytes in Windows-1252, with umlauts and sharp s written as escapes.
    const char* line;
    // The group number in the shipped knowledge base, compared with the candidates of the trace.
    // Renumbering a group there means changing its lines here.
    int topic;
};

// Lines as people type them in chats: short forms, doubled and stretched letters, typos, no
// capitals and no apostrophes, in English and German.
const TypedLine kTypedLines[] = {
    // greetings
    {"hii", 3},
    {"heyy", 3},
    {"hiii there", 3},
    {"helo", 3},
    {"hellooo", 3},
    {"hallo", 3},
    {"heya", 3},
    {"hiya", 3},
    {"hey there", 3},
    {"moin", 3},
    {"servus", 3},
    {"huhu", 3},
    {"gm", 3},
    {"good mornin", 3},
    {"guten morgen", 3},
    {"hallo du", 3},
    {"hi :)", 3},
    {"hey hey", 3},
    {"halloo", 3},
    {"hello!!", 3},
    {"morning all", 3},
    {"hey u", 3},
    // how are you
    {"hw r u", 4},
    {"how r u", 4},
    {"hru", 4},
    {"how are u", 4},
    {"how r u doing", 4},
    {"hows it goin", 4},
    {"how u doing", 4},
    {"how you doin", 4},
    {"whats up", 4},
    {"sup", 4},
    {"wassup", 4},
    {"wie gehts", 4},
    {"wie gehts dir", 4},
    {"how are youu", 4},
    {"hows ur day", 4},
    {"u ok", 4},
    {"r u ok", 4},
    {"how is life", 4},
    {"hows life", 4},
    {"na wie gehts", 4},
    {"how have u been", 4},
    {"hw are you", 4},
    {"how ru", 4},
    {"alles gut bei dir", 4},
    {"wie geht es dir", 4},
    {"hey how are you", 4},
    // the user's feelings
    {"feeling down today", 44},
    {"im sad", 44},
    {"i feel so lonely", 44},
    {"bad day", 44},
    {"im not ok", 44},
    {"i feel bad", 44},
    {"im so sad", 44},
    {"ich bin traurig", 44},
    {"mir gehts schlecht", 44},
    {"im down", 44},
    {"im feeling low", 44},
    {"im good thx", 45},
    {"im fine", 45},
    {"im great", 45},
    {"im ok", 45},
    {"not bad", 45},
    {"im happy", 45},
    {"mir gehts gut", 45},
    {"feeling great today", 45},
    {"im doing good", 45},
    {"all good", 45},
    {"im gud", 45},
    {"gut danke", 45},
    {"im fine thanks", 45},
    // travel
    {"been anywhere nice", 29},
    {"been anywhere nice lately", 29},
    {"do u travel much", 29},
    {"i love travelling", 29},
    {"ever been to paris", 29},
    {"have u been abroad", 29},
    {"going on a trip", 29},
    {"reist du gern", 29},
    {"wanna travel", 29},
    {"been to any cool places", 29},
    // compliments
    {"ur cute", 40},
    {"ur so sweet", 40},
    {"youre cute", 40},
    {"u r cute", 40},
    {"ur awesome", 40},
    {"ur funny", 40},
    {"you are nice", 40},
    {"ur cool", 40},
    {"u r so smart", 40},
    {"du bist s\xFC\xDF", 40},
    {"du bist nett", 40},
    {"i like u", 40},
    {"ur amazing", 40},
    {"ur so nice", 40},
    // good night
    {"gn", 36},
    {"gn8", 36},
    {"nite", 36},
    {"good nite", 36},
    {"gnight", 36},
    {"night night", 36},
    {"nighty night", 36},
    {"gute n8", 36},
    {"gute nacht", 36},
    {"n8", 36},
    {"im off to bed", 36},
    {"sleep well", 36},
    {"schlaf gut", 36},
    {"gnite", 36},
    {"nite nite", 36},
    // other everyday questions
    {"u a guy or girl", 9},
    {"r u a girl", 9},
    {"are u a guy", 9},
    {"m or f", 9},
    {"boy or girl?", 9},
    {"guy or girl", 9},
    {"u male or female", 9},
    {"wats ur name", 5},
    {"whats ur name", 5},
    {"ur name?", 5},
    {"wie heisst du", 5},
    {"who r u", 5},
    {"how old r u", 6},
    {"how old are u", 6},
    {"ur age?", 6},
    {"wie alt bist du", 6},
    {"wie alt biste", 6},
    {"where u from", 7},
    {"where r u from", 7},
    {"woher kommst du", 7},
    {"wo wohnst du", 7},
    {"where do u live", 7},
    {"where u live", 7},
    {"thx", 37},
    {"ty", 37},
    {"thank u", 37},
    {"thanx", 37},
    {"danke", 37},
    {"thx a lot", 37},
    {"thank youu", 37},
    {"danke sch\xF6n", 37},
    {"bye", 43},
    {"byee", 43},
    {"cya", 43},
    {"see ya", 43},
    {"gtg", 43},
    {"g2g", 43},
    {"gotta go", 43},
    {"ttyl", 43},
    {"bye bye", 43},
    {"tsch\xFC\xDF", 43},
    {"ciao", 43},
    {"bis sp\xE4ter", 43},
    {"cu", 43},
    {"lol", 26},
    {"lool", 26},
    {"hahaha", 26},
    {"haha", 26},
    {"lmao", 26},
    {"rofl", 26},
    {"hehe", 26},
    {"xd", 26},
    {"lolol", 26},
    {"yes", 41},
    {"yess", 41},
    {"yea", 41},
    {"yeah", 41},
    {"yep", 41},
    {"ja", 41},
    {"yup", 41},
    {"nope", 42},
    {"nah", 42},
    {"nein", 42},
    {"sry", 38},
    {"soz", 38},
    {"my bad", 38},
    {"sorryy", 38},
    {"ur stupid", 39},
    {"u suck", 39},
    {"shut up", 39},
    {"ur dumb", 39},
    {"ur annoying", 39},
    {"i luv u", 27},
    {"i love u", 27},
    {"will u marry me", 27},
    {"r u single", 27},
    {"ich liebe dich", 27},
    {"hdl", 27},
    {"r u a bot", 33},
    {"are u a bot", 33},
    {"u a bot?", 33},
    {"r u real", 33},
    {"r u human", 33},
    {"wat r ur hobbies", 13},
    {"what do u do for fun", 13},
    {"ur hobbies?", 13},
    {"i luv rock musik", 15},
    {"wat music do u like", 15},
    {"im hungry", 18},
    {"whats ur fav food", 18},
    {"im bored", 56},
    {"im so bored", 56},
    {"wyd", 55},
    {"wat r u doing", 55},
    {"what r u up to", 55},
    {"was machst du", 55},
    {"wat time is it", 35},
    {"is it raining there", 14},
    {"its sooo hot", 14},
};

TEST_F(ShippedReading, reads_typed_lines_as_their_topic) {
    int reached = 0;
    // Counts a part of the lines in the count above, so it can never be the larger of the two.
    int onlyTheirs = 0;
    std::string missed;
    for (const TypedLine& typed : kTypedLines) {
        const std::set<int> topics = Topics(typed.line);
        const bool reachesIt = topics.contains(typed.topic);
        reached += reachesIt;
        // The comparison and the && are worked out before the +=, so this adds 1 only when the
        // expected group was reached and no other was.
        onlyTheirs += reachesIt && topics.size() == 1;
        // Lines that reach their topic together with others are listed too, so the one list
        // explains a failure of either limit below. A line that reaches nothing ends after the
        // word "reaches".
        if (!reachesIt || topics.size() != 1) {
            missed += "\n  \"" + std::string(typed.line) + "\" (" + std::to_string(typed.topic) +
                      ") reads \"" + Read(typed.line).text + "\", reaches";
            for (const int topic : topics)
                missed += " " + std::to_string(topic);
        }
    }
    const int total = static_cast<int>(std::size(kTypedLines));
    std::printf("typed lines: %d of %d reach their topic, %d of them only theirs\n", reached, total,
                onlyTheirs);
    EXPECT_GE(reached * 100, total * 95) << missed;
    // The stricter of the two limits: whenever it holds, the one above holds as well. With both, a
    // failure shows whether lines lose their topic or merely pick up others beside it.
    EXPECT_GE(onlyTheirs * 100, total * 95) << missed;
}

// The same questions written with care: every one reaches its topic and that topic alone.
TEST_F(ShippedReading, reads_careful_questions_as_their_topic) {
    const TypedLine careful[] = {
        {"Hello!", 3},
        {"Good morning.", 3},
        {"How are you?", 4},
        {"How is it going?", 4},
        {"What is your name?", 5},
        {"How old are you?", 6},
        {"Where are you from?", 7},
        {"Are you a boy or a girl?", 9},
        {"What are your hobbies?", 13},
        {"What kind of music do you like?", 15},
        {"Have you been anywhere nice?", 29},
        {"Do you like to travel?", 29},
        {"Good night!", 36},
        {"Thank you very much.", 37},
        {"You are very nice.", 40},
        {"Goodbye, see you later.", 43},
        {"I am feeling sad today.", 44},
        {"I am fine, thank you.", 45},
        {"Wie geht es dir?", 4},
        {"Wie alt bist du?", 6},
        {"Woher kommst du?", 7},
        {"Gute Nacht!", 36},
        {"Danke!", 37},
    };
    for (const TypedLine& c : careful) {
        SCOPED_TRACE(c.line);
        // Comparing whole sets fails on a missing topic and on an extra one alike, and unlike the
        // typed lines no share of failures is allowed.
        EXPECT_EQ(Topics(c.line), std::set<int>{c.topic}) << "read as " << Read(c.line).text;
    }
}

}  // namespace
