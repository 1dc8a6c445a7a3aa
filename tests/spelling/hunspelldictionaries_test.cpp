// The spelling library's dictionaries behind the word seam: found by name in the folders given,
// asked in the dictionary's own encoding and with a capital first letter, missing ones named with
// the package that brings them.
#include "spelling/hunspelldictionaries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tempfolder.h"

namespace {

using spelling::HunspellDictionaries;
using spelling::HunspellShelf;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// A folder with two small dictionaries: "en_XX" in UTF-8 and "de_XX" in Latin-1.
class SmallDictionaries : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so files that one test adds do not show up
    // in another.
    SmallDictionaries() {
        WriteBytes(folder / "en_XX.aff", "SET UTF-8\n");
        // The first line of a .dic file is its word count, here 3; the words follow one to a line.
        WriteBytes(folder / "en_XX.dic", "3\nhello\ntried\ndon't\n");
        WriteBytes(folder / "de_XX.aff", "SET ISO8859-1\n");
        // The letters d and e after a byte are written as \x64 and \x65 because a hex escape
        // swallows every hex digit that follows it: "\xFCde" would be one escape too large for a
        // char.
        WriteBytes(folder / "de_XX.dic", "3\nHaus\nm\xFC\x64\x65\nStra\xDF\x65\n");
    }
    // The folder that does not exist comes first, so a search has to go on past it to find
    // anything.
    std::vector<std::string> Folders() const { return {"/nonexistent", folder.Path()}; }

    TempFolder folder;
};

TEST_F(SmallDictionaries, accept_the_words_of_any_of_them_as_a_message_holds_them) {
    const HunspellDictionaries words({"en_XX", "de_XX"}, Folders());
    ASSERT_FALSE(words.Empty());
    EXPECT_TRUE(words.Missing().empty());
    struct Case {
        const char* name;
        const char* word;
        bool accepted;
    };
    // The words are Latin-1 bytes whichever dictionary knows them. "stra\xDF\x65" needs two steps
    // at once: the .dic file lists it with a capital S, and its sharp s is a single byte.
    const Case cases[] = {
        {"a word", "hello", true},
        {"a word of the second", "m\xFC\x64\x65", true},
        {"a noun written small", "haus", true},
        {"sharp s", "stra\xDF\x65", true},
        {"an umlaut the UTF-8 dictionary lacks", "h\xE4llo", false},
        {"a typo", "helo", false},
        {"an apostrophe", "don't", true},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(words.Accepts(c.word), c.accepted);
        // The same question again must get the same answer, for refused words as well as accepted
        // ones.
        EXPECT_EQ(words.Accepts(c.word), c.accepted) << "the kept answer";
    }
}

TEST_F(SmallDictionaries, leave_out_names_they_cannot_find_or_that_are_no_plain_names) {
    WriteBytes(folder / "only.aff", "SET UTF-8\n");  // no .dic beside it
    const HunspellDictionaries words({"de_XX", "fr_XX", "only", "../tmp/en_XX", ""}, Folders());
    EXPECT_FALSE(words.Empty());
    // The vectors compare in order, so missing names are expected in the order given, the empty
    // one included.
    EXPECT_EQ(words.Missing(), (std::vector<std::string>{"fr_XX", "only", "../tmp/en_XX", ""}));
    EXPECT_TRUE(words.Accepts("haus"));
    // "hello" is only in en_XX. Accepting it would mean that the name with a path in it had been
    // opened.
    EXPECT_FALSE(words.Accepts("hello"));
}

TEST_F(SmallDictionaries, shelf_keeps_what_it_opened_and_tells_once_what_is_missing) {
    std::vector<std::string> notes;
    // The callback holds a reference to notes, so notes is declared first and outlives the shelf.
    HunspellShelf shelf([&](const std::string& note) { notes.push_back(note); }, Folders());

    const engine::WordDictionary* both = shelf.Open("en_XX, de_XX");
    ASSERT_NE(both, nullptr);
    // An equal pointer shows that the second call gave back the object already opened instead of
    // loading it again.
    EXPECT_EQ(shelf.Open("en_XX, de_XX"), both);
    EXPECT_TRUE(both->Accepts("tried") && both->Accepts("haus"));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(shelf.OpenNote(), "");

    // One name found is enough for a dictionary; the other only causes a note. "haus" is refused
    // because this setting does not name de_XX.
    const engine::WordDictionary* some = shelf.Open("en_XX,de_DE_missing");
    ASSERT_NE(some, nullptr);
    EXPECT_FALSE(some->Accepts("haus"));
    shelf.Open("en_XX,de_DE_missing");
    // Two calls with the same setting leave a single note.
    EXPECT_EQ(notes, (std::vector<std::string>{"Spelling dictionary not found: de_DE_missing; "
                                               "install hunspell-de-de-missing"}));

    notes.clear();
    EXPECT_EQ(shelf.Open("en_US,de_DE"), nullptr) << "not in the folders given";
    // A failed opening is remembered too: the second call returns null again without a second
    // note.
    EXPECT_EQ(shelf.Open("en_US,de_DE"), nullptr);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "No spelling dictionary could be loaded (en_US, de_DE): typos are not "
                         "mended; install hunspell-en-us hunspell-de-de"}));
    // OpenNote gives the note of the latest opening: empty after the complete one above, this text
    // now.
    EXPECT_EQ(shelf.OpenNote(), notes.front());

    notes.clear();
    // The setting is not empty, yet splitting it leaves no name, which has a note of its own.
    EXPECT_EQ(shelf.Open(" , "), nullptr);
    EXPECT_EQ(notes, (std::vector<std::string>{"No spelling dictionary is named (Dictionaries in "
                                               "section Misc): typos are not mended"}));
}

TEST(DictionaryNames, split_a_setting_at_commas) {
    struct Case {
        const char* name;
        const char* setting;
        std::vector<std::string> names;
    };
    // Blanks around a name are cut and empty items dropped, so " en_US , ,de_DE," gives two names,
    // not four.
    const Case cases[] = {
        {"empty", "", {}},
        {"blank", "  ", {}},
        {"one", "en_US", {"en_US"}},
        {"the default", "en_US,de_DE", {"en_US", "de_DE"}},
        {"blanks and empty items", " en_US , ,de_DE,", {"en_US", "de_DE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spelling::DictionaryNames(c.setting), c.names);
    }
    EXPECT_EQ(spelling::DictionaryPackage("de_DE"), "hunspell-de-de");
    EXPECT_EQ(spelling::DictionaryPackage("en_US"), "hunspell-en-us");
}

TEST(SystemDictionaries, hold_the_languages_of_the_shipped_base) {
    // The build and test set-up installs them (setup/packages.sh).
    const HunspellDictionaries words({"en_US", "de_DE"}, spelling::SystemDictionaryFolders());
    EXPECT_TRUE(words.Missing().empty()) << "install hunspell-en-us and hunspell-de-de";
    for (const char* word : {"tried", "looking", "dating", "gr\xFC\xDF\x65", "schifffahrt",
                             "donaudampfschifffahrtsgesellschaft", "theyre"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(engine::AcceptsTypedWord(words, word));
    }
    // A word passes if either dictionary takes it, so each of these has to be unknown to both the
    // English and the German one.
    for (const char* word : {"hii", "yess", "weahter", "gn"}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(engine::AcceptsTypedWord(words, word));
    }
}

}  // namespace
