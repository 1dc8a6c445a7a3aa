// Loading the three knowledge files: the line rules, numbers, accumulation and replacement, and
// what stays after a failure.
#include "engine/knowledgebase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/knowledgeline.h"
#include "tests/support/tempfolder.h"

namespace {

using engine::KnowledgeBase;
using engine::kTableSize;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// Every non-empty entry of the tables, e.g. "K5=[a|b] A1=[x] R7=<11>", so that a failure shows
// the whole loaded state.
std::string Dump(const KnowledgeBase& knowledge) {
    // The order is keywords, answers, reactions, and by number within each table, whatever order
    // the lines had in the files. Expected strings must be written in that order.
    std::string dump;
    // Serves both list tables. Empty items stay visible through the bars: "5 = a;;b;" shows as
    // K5=[a||b|], four items of which the second and the last are empty.
    auto list = [&](char table, int number, const engine::TextList& items) {
        if (items.empty())
            return;
        // The std::string around the conditional is needed: without it the char would be added to
        // a const char pointer, which moves the pointer instead of joining text.
        dump += std::string(dump.empty() ? "" : " ") + table + std::to_string(number) + "=[";
        for (std::size_t i = 0; i < items.size(); ++i)
            dump += (i ? "|" : "") + items[i];
        dump += "]";
    };
    for (int g = 1; g <= kTableSize; ++g)
        list('K', g, knowledge.Keywords(g));
    for (int n = 1; n <= kTableSize; ++n)
        list('A', n, knowledge.Answers(n));
    // A group with an empty reaction is left out, so the dump does not tell a reaction set to the
    // empty text from one that was never set.
    for (int g = 1; g <= kTableSize; ++g) {
        if (knowledge.Reaction(g).empty())
            continue;
        dump += std::string(dump.empty() ? "" : " ") + "R" + std::to_string(g) + "=<" +
                knowledge.Reaction(g) + ">";
    }
    return dump;
}

// An empty string and nothing are different cases: the first writes an empty file, which loads no
// entries, the second writes no file, which makes the load stop with "File not found".
struct Files {
    std::optional<std::string> keywords, answers, reactions;  // nothing: the file is missing
};

// Holds the tables and the error side by side, because a load that fails still leaves a state
// worth checking.
struct Loaded {
    std::string dump;
    std::string error;  // empty when loading succeeded
};

// Writes the given files into a fresh folder and loads them into a new knowledge base, so no case
// sees the files or entries of another. The error becomes text, which lets one table row state
// both the expected tables and the expected message.
Loaded Load(const Files& files) {
    TempFolder folder;
    if (files.keywords)
        WriteBytes(folder / "KeyWords.PM2", *files.keywords);
    if (files.answers)
        WriteBytes(folder / "Answers.PM2", *files.answers);
    if (files.reactions)
        WriteBytes(folder / "Reactions.PM2", *files.reactions);
    KnowledgeBase knowledge;
    Loaded loaded;
    try {
        // Only platform::Error is caught; an exception of another type leaves the function and
        // GoogleTest reports it as a failure.
        engine::LoadKnowledgeBase(knowledge, folder.Path());
    } catch (const platform::Error& error) {
        loaded.error = error.what();
    }
    // Taken after the catch, so it also shows what was stored before an error.
    loaded.dump = Dump(knowledge);
    return loaded;
}

// A row that should load has an empty error text, and a row that should fail still lists the
// entries that remain.
struct Case {
    const char* name;
    Files files;
    const char* dump;
    const char* error;
};

// Both checks are EXPECT, so a wrong row shows its tables and its error together.
void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    const Loaded loaded = Load(c.files);
    EXPECT_EQ(loaded.dump, c.dump);
    EXPECT_EQ(loaded.error, c.error);
}

// Each file starts with a heading that has no equals sign between blanks, so it is skipped like
// any comment line. The semicolon splits keywords and answers into items, but the reaction
// "11;11+12" stays one text.
TEST(LoadKnowledgeBase, reads_the_example_files_into_the_three_tables) {
    Check({"example",
           {"KeyWords: greeting and age topics\r\n3 = hello;hi;good*morning\r\n"
            "4 = how*old*are*you;your*age\r\n",
            "Answers: list 1 for no match, list 2 for repeats\r\n"
            "1 = I don't understand.;What do you mean?\r\n2 = We talked about that already.\r\n"
            "10 = Hello!;Hi there!\r\n11 = I am [AGE] years old.\r\n12 = And how old are you?\r\n",
            "Reactions: topic -> answer lists\r\n3 = 10\r\n4 = 11;11+12\r\n"},
           "K3=[hello|hi|good*morning] K4=[how*old*are*you|your*age] "
           "A1=[I don't understand.|What do you mean?] A2=[We talked about that already.] "
           "A10=[Hello!|Hi there!] A11=[I am [AGE] years old.] A12=[And how old are you?] "
           "R3=<10> R4=<11;11+12>",
           ""});
}

// In the keyword and answer files an empty list text ends the work on a line before its number is
// read, so "x = " passes there. In the reactions file an empty text counts: "8 = " after "8 = 4"
// leaves group 8 without a reaction.
TEST(LoadKnowledgeBase, follows_the_line_rules_of_the_files) {
    // The literal with Ctrl-Z is broken before "4 = b" because a hex escape takes in every hex
    // digit that follows, and 4 would become part of it.
    const Case cases[] = {
        {"empty files load nothing", {"", "", ""}, "", ""},
        {"LF, CR LF and a last line without end",
         {"3 = a\n4 = b\r\n5 = c", "", ""},
         "K3=[a] K4=[b] K5=[c]",
         ""},
        {"a lone CR is dropped from the line", {"3 = a\rb\r\n", "", ""}, "K3=[ab]", ""},
        {"a line without the spaced equals sign is ignored",
         {"comment\r\n5=hello\r\n5 =hello\r\n6 = x\r\n", "", ""},
         "K6=[x]",
         ""},
        {"text between the number and the equals sign is ignored",
         {"12 greetings = hi\r\n", "", ""},
         "K12=[hi]",
         ""},
        {"the list text may hold the spaced equals sign",
         {"5 = a = b\r\n", "", ""},
         "K5=[a = b]",
         ""},
        {"items are split at every semicolon, nothing trimmed",
         {"5 = a;;b;\r\n6 = a; b \r\n", "", ""},
         "K5=[a||b|] K6=[a| b ]",
         ""},
        {"bytes are kept as read",
         {"5 = Gr\xFC\xDF Gott;HeLLo\r\n", "", ""},
         "K5=[Gr\xFC\xDF Gott|HeLLo]",
         ""},
        {"Ctrl-Z at a line start ends that file only",
         {"3 = a\r\n\x1a"
          "4 = b\r\n",
          "1 = x\r\n", "3 = 1\r\n"},
         "K3=[a] A1=[x] R3=<1>",
         ""},
        {"Ctrl-Z inside a line ends the line",
         {"5 = a\x1a;b\r\n6 = c\r\n", "", ""},
         "K5=[a] K6=[c]",
         ""},
        {"lines for one number accumulate in file order",
         {"5 = hello\r\n6 = x\r\n5 = hello;hi\r\n", "1 = a\r\n1 = b\r\n", ""},
         "K5=[hello|hello|hi] K6=[x] A1=[a|b]",
         ""},
        {"a sign is allowed in the number", {"+5 = hi\r\n", "", ""}, "K5=[hi]", ""},
        {"an empty list text stores nothing and reads no number",
         {"5 = \r\nx = \r\n0 = \r\n", "7 = \r\nx = \r\n", ""},
         "",
         ""},
        {"a later reaction replaces an earlier one",
         {"", "", "7 = 10\r\n8 = 4\r\n7 = 11\r\n8 = \r\n"},
         "R7=<11>",
         ""},
        {"reactions are kept unsplit, texts that are not numbers included",
         {"", "", "4 = 11;11+12\r\n5 = 11+;ten; 12\r\n"},
         "R4=<11;11+12> R5=<11+;ten; 12>",
         ""},
    };
    for (const auto& c : cases)
        Check(c);
}

// Loading is not all or nothing. Lines are stored as they are read, so "3 = a" stays when the next
// line has a bad number, while the lines and files after it are not read. A single reaction line
// is checked before it is stored: "5 = 4;0+3" leaves nothing for group 5, although list 4 is in
// range.
TEST(LoadKnowledgeBase, stops_at_a_bad_number_and_keeps_what_came_before) {
    // There are two messages: one for text that is no 32-bit integer, one for an integer outside 1
    // to 1000. Both quote the text as it stands in the file, so ' 1001' keeps its blank. At the
    // start of a line a blank ends the number at once, which is why " 5 = hello" complains about
    // ''.
    const Case cases[] = {
        {"a leading space gives an empty number",
         {"3 = a\r\n 5 = hello\r\n6 = b\r\n", "1 = x\r\n", ""},
         "K3=[a]",
         "'' is not a valid integer value"},
        {"letters in the number", {"5x = hi\r\n", "", ""}, "", "'5x' is not a valid integer value"},
        {"a word as number in the answers file",
         {"3 = a\r\n", "1 = x\r\nten = y\r\n2 = z\r\n", "3 = 1\r\n"},
         "K3=[a] A1=[x]",
         "'ten' is not a valid integer value"},
        {"a word with an empty text in the reactions file",
         {"3 = a\r\n", "1 = x\r\n", "3 = 1\r\nx = \r\n4 = 1\r\n"},
         "K3=[a] A1=[x] R3=<1>",
         "'x' is not a valid integer value"},
        {"beyond 32 bits",
         {"99999999999 = a\r\n", "", ""},
         "",
         "'99999999999' is not a valid integer value"},
        {"group zero",
         {"3 = a\r\n0 = hi\r\n", "", ""},
         "K3=[a]",
         "'0' is not a number from 1 to 1000"},
        {"group 1001", {"1001 = hi\r\n", "", ""}, "", "'1001' is not a number from 1 to 1000"},
        {"a negative group", {"-5 = hi\r\n", "", ""}, "", "'-5' is not a number from 1 to 1000"},
        {"answer list 1001",
         {"", "1 = x\r\n1001 = y\r\n", ""},
         "A1=[x]",
         "'1001' is not a number from 1 to 1000"},
        {"reaction group 0", {"", "", "0 = 1\r\n"}, "", "'0' is not a number from 1 to 1000"},
        {"answer list 0 in a composite reaction",
         {"", "", "3 = 1\r\n5 = 4;0+3\r\n"},
         "R3=<1>",
         "'0' is not a number from 1 to 1000"},
        {"answer list 1001 after blanks in a reaction",
         {"", "", "5 = 4; 1001\r\n"},
         "",
         "' 1001' is not a number from 1 to 1000"},
        {"group 100 and list 100 are fine",
         {"100 = a\r\n", "100 = b\r\n", "100 = 100;1+100\r\n"},
         "K100=[a] A100=[b] R100=<100;1+100>",
         ""},
        {"numbers above 100 up to 1000 in every file",
         {"101 = a\r\n1000 = b\r\n", "101 = c\r\n1000 = d\r\n", "101 = 1000;101+1000\r\n"},
         "K101=[a] K1000=[b] A101=[c] A1000=[d] R101=<1000;101+1000>",
         ""},
    };
    for (const auto& c : cases)
        Check(c);
}

// The rows show the reading order keywords, answers, reactions: a missing file keeps the tables of
// those before it and leaves its own and the later ones empty, even where the later files exist.
TEST(LoadKnowledgeBase, stops_at_a_missing_file_and_leaves_the_later_tables_empty) {
    const Case cases[] = {
        {"keywords missing", {std::nullopt, "1 = x\r\n", "3 = 1\r\n"}, "", "File not found"},
        {"answers missing", {"3 = a\r\n", std::nullopt, "3 = 1\r\n"}, "K3=[a]", "File not found"},
        {"reactions missing",
         {"3 = a\r\n", "1 = x\r\n", std::nullopt},
         "K3=[a] A1=[x]",
         "File not found"},
    };
    for (const auto& c : cases)
        Check(c);
}

// The message "File not found" does not say which file is meant, so the caller learns it from the
// string passed as third argument.
TEST(LoadKnowledgeBase, names_the_file_it_was_reading_when_it_failed) {
    struct FileCase {
        const char* name;
        Files files;
        const char* failedFile;  // nullptr: loading succeeds
    };
    const FileCase cases[] = {
        {"keywords missing", {std::nullopt, "1 = x\r\n", "3 = 1\r\n"}, "KeyWords.PM2"},
        {"answers with a bad number", {"3 = a\r\n", "x = y\r\n", "3 = 1\r\n"}, "Answers.PM2"},
        {"reactions missing", {"3 = a\r\n", "1 = x\r\n", std::nullopt}, "Reactions.PM2"},
        {"all three present", {"3 = a\r\n", "1 = x\r\n", "3 = 1\r\n"}, nullptr},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The files are written here and not through Load, because the expected path needs the
        // name of the folder, which Load keeps to itself.
        TempFolder folder;
        if (c.files.keywords)
            WriteBytes(folder / "KeyWords.PM2", *c.files.keywords);
        if (c.files.answers)
            WriteBytes(folder / "Answers.PM2", *c.files.answers);
        if (c.files.reactions)
            WriteBytes(folder / "Reactions.PM2", *c.files.reactions);
        KnowledgeBase knowledge;
        std::string reading;
        bool failed = false;
        try {
            engine::LoadKnowledgeBase(knowledge, folder.Path(), &reading);
        } catch (const platform::Error&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.failedFile != nullptr);
        // The string is compared only after a failure; what it holds after a successful load is
        // left open.
        if (c.failedFile != nullptr) {
            // Path ends with a slash, so the file name can simply be appended.
            EXPECT_EQ(reading, folder.Path() + c.failedFile);
        }
    }
}

TEST(LoadKnowledgeBase, empties_the_tables_before_it_reads) {
    TempFolder full, empty;
    WriteBytes(full / "KeyWords.PM2", "3 = hello\r\n");
    WriteBytes(full / "Answers.PM2", "1 = x\r\n");
    WriteBytes(full / "Reactions.PM2", "3 = 1\r\n");
    KnowledgeBase knowledge;
    engine::LoadKnowledgeBase(knowledge, full.Path());
    // The second load shows the emptying: lines for one number accumulate, so without it the
    // result would be K3=[hello|hello].
    engine::LoadKnowledgeBase(knowledge, full.Path());
    EXPECT_EQ(Dump(knowledge), "K3=[hello] A1=[x] R3=<1>");
    // Keywords are held in the table and in the pattern index, so both have to be checked after a
    // reload.
    EXPECT_EQ(knowledge.Patterns().MatchingGroups("hello"), std::vector<int>{3});

    // The tables are emptied before the first file is opened, so a reload that fails at once
    // leaves no knowledge at all, neither the old nor the new.
    EXPECT_ERROR_MSG(engine::LoadKnowledgeBase(knowledge, empty.Path()), "File not found");
    EXPECT_EQ(Dump(knowledge), "");
    EXPECT_TRUE(knowledge.Patterns().MatchingGroups("hello").empty());
}

TEST(LoadKnowledgeBase, finds_the_files_in_a_folder_given_without_trailing_slash) {
    TempFolder folder;
    WriteBytes(folder / "KeyWords.PM2", "3 = hello\r\n");
    // These two may be empty but must exist, since a missing one would stop the load.
    WriteBytes(folder / "Answers.PM2", "");
    WriteBytes(folder / "Reactions.PM2", "");
    KnowledgeBase knowledge;
    std::string path = folder.Path();
    // Drops the trailing slash that the folder's path normally carries.
    path.pop_back();
    engine::LoadKnowledgeBase(knowledge, path);
    EXPECT_EQ(Dump(knowledge), "K3=[hello]");
}

// These calls report a bad number as a list index error, unlike the loader, which quotes the text
// from the file.
TEST(KnowledgeBase, refuses_numbers_outside_the_tables) {
    KnowledgeBase knowledge;
    for (int number : {0, -1, 1001}) {
        SCOPED_TRACE(number);
        const std::string expected = "List index out of bounds (" + std::to_string(number) + ")";
        EXPECT_ERROR_MSG(knowledge.Keywords(number), expected);
        EXPECT_ERROR_MSG(knowledge.Answers(number), expected);
        EXPECT_ERROR_MSG(knowledge.Reaction(number), expected);
        EXPECT_ERROR_MSG(knowledge.AddKeyword(number, "x"), expected);
        EXPECT_ERROR_MSG(knowledge.AddAnswer(number, "x"), expected);
        EXPECT_ERROR_MSG(knowledge.SetReaction(number, "1"), expected);
    }
    // A refused call must leave nothing behind, in the tables or, as the next line checks, in the
    // pattern index.
    EXPECT_EQ(Dump(knowledge), "");
    EXPECT_TRUE(knowledge.Patterns().MatchingGroups("x").empty());
}

}  // namespace

namespace {

// The number runs to the first blank and the label from there to the first equals sign between
// blanks. One blank on each side of the label belongs to the separators, so "7  age  = a" gives "
// age ".
TEST(SplitKnowledgeLine, keeps_the_text_between_number_and_equals_sign_as_a_label) {
    struct Case {
        const char* name;
        const char* line;
        const char* number;
        const char* label;
        const char* list;
    };
    const Case cases[] = {
        {"a topic name", "7 where from = where*are*you", "7", "where from", "where*are*you"},
        {"no label", "7 = a;b", "7", "", "a;b"},
        {"blanks around the label stay", "7  age  = a", "7", " age ", "a"},
        {"the first equals sign ends the label", "7 x = y = z", "7", "x", "y = z"},
        {"a leading blank leaves the number empty", " 7 x = a", "", "7 x", "a"},
        {"an empty list text", "7 x = ", "7", "x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = engine::SplitKnowledgeLine(c.line);
        // ASSERT, because the next lines dereference the entry. It ends the whole test, so later
        // rows do not run after a failure here.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->numberText, c.number);
        EXPECT_EQ(entry->label, c.label);
        EXPECT_EQ(entry->listText, c.list);
    }
    // No value is returned when the spaced equals sign is missing.
    EXPECT_FALSE(engine::SplitKnowledgeLine("7 where from").has_value());
}

}  // namespace
