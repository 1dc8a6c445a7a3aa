// The per-user memory and log files, the debug log and the mapping of nicks to folder names;
// with scripted file calls, what they do when the system interrupts or refuses a call.
#include "app/userfiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/error.h"
#include "platform/textfile.h"
#include "tests/support/scriptedfiles.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::ScriptedFiles;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// n lines of text, each ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) {
        // A one-character line takes three bytes, so a memory file of 100 lines has 300 and the
        // line of group g starts at byte (g - 1) * 3.
        bytes += l + "\r\n";
    }
    return bytes;
}

// The first count flags as "0"/"1" characters.
std::string FlagsText(const engine::UsedFlags& flags, int count = 100) {
    std::string text;
    // Groups count from 1 and characters from 0, so character 4 stands for group 5. With the
    // default count the text says nothing about groups above 100.
    for (int g = 1; g <= count; ++g) {
        text += flags[g] ? '1' : '0';
    }
    return text;
}

// Flags from "0"/"1" characters; groups beyond the text stay clear.
engine::UsedFlags FlagsFrom(const std::string& text) {
    engine::UsedFlags flags;
    for (int g = 1; g <= static_cast<int>(text.size()); ++g) {
        // For example, "01" clears group 1 and sets group 2.
        flags[g] = text[static_cast<std::size_t>(g - 1)] == '1';
    }
    return flags;
}

}  // namespace

TEST(EscapeNick, hostile_nicks_map_to_one_plain_name) {
    struct Case {
        const char* name;
        // A std::string and not a char pointer, so that the nick with a NUL inside keeps all three
        // of its bytes.
        std::string nick;
        std::string escaped;
    };
    // Separators, control bytes and the percent sign become % and two hex digits. Dots are escaped
    // only when the whole nick is "." or "..": "../x" becomes "..%2Fx", which is a single name
    // once its slash is gone. The empty nick gets a lone "%", which no other nick can produce
    // because a real percent sign turns into "%25".
    const Case cases[] = {
        {"plain nick stays", "ann", "ann"},
        {"irc punctuation stays", "[a]`b^{c}|-_", "[a]`b^{c}|-_"},
        {"high bytes stay", "J\xF6rg", "J\xF6rg"},
        {"empty", "", "%"},
        {"dot", ".", "%2E"},
        {"dot dot", "..", "%2E%2E"},
        {"three dots are an ordinary name", "...", "..."},
        {"leading dot of a longer name stays", ".x", ".x"},
        {"parent path", "../x", "..%2Fx"},
        {"slash", "a/b", "a%2Fb"},
        {"backslash", "\\", "%5C"},
        {"control byte",
         "a\x01"
         "b",
         "a%01b"},
        {"NUL", std::string("a\0b", 3), "a%00b"},
        {"DEL", "a\x7F", "a%7F"},
        {"CR LF", "a\r\n", "a%0D%0A"},
        {"percent", "%41", "%2541"},
        {"lone percent", "%", "%25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::EscapeNick(c.nick), c.escaped);
    }
}

TEST(EscapeNick, distinct_nicks_never_share_a_folder) {
    // Most nicks stand beside one spelled like their own escaped form: "" and "%", "." and "%2E",
    // "a/b" and "a%2Fb". They stay apart only because the percent sign is itself escaped, so "%2E"
    // becomes "%252E".
    const std::vector<std::string> nicks = {"",      "%",    "%25",   "A",      "%41",
                                            ".",     "%2E",  "..",    "%2E%2E", "a/b",
                                            "a%2Fb", "a\\b", "a%5Cb", "\x01",   "%01"};
    // A set drops duplicates, so two nicks sharing a name would leave it smaller than the list.
    std::set<std::string> names;
    for (const auto& n : nicks) {
        names.insert(app::EscapeNick(n));
    }
    EXPECT_EQ(names.size(), nicks.size());
}

TEST(UserDir, every_nick_names_a_direct_child_of_base_dir) {
    TempFolder base;
    const std::string nicks[] = {"..",
                                 ".",
                                 "../x",
                                 "a/b",
                                 "\\",
                                 "a\x01"
                                 "b",
                                 "",
                                 "%41",
                                 "../../etc/passwd",
                                 "/abs",
                                 "x/..",
                                 std::string("\0", 1)};
    // The temporary folder may be reached through a symbolic link. Resolving the base as well as
    // the created folders makes the parent comparison below one of real paths.
    const fs::path root = fs::canonical(base.Path());
    for (const auto& nick : nicks) {
        SCOPED_TRACE(app::EscapeNick(nick));
        const std::string dir = app::UserDir(base.Path(), nick);
        // A NUL would end the path early in a system call, which would then act on a shorter name
        // than the one checked here.
        ASSERT_EQ(dir.find('\0'), std::string::npos);
        // Creating the files must put them inside a new folder right under the base.
        engine::UsedFlags flags;
        // Loading a user with no files creates both the folder and the memory file, so the disk
        // itself shows where the nick leads.
        app::LoadUserMemory(base.Path(), nick, flags);
        const fs::path created = fs::canonical(dir);
        EXPECT_EQ(created.parent_path(), root);
        EXPECT_NE(created, root);
        EXPECT_TRUE(fs::is_regular_file(created / "memory.PM2"));
        // The escaped nick appears twice in the log path, as the folder and as the file name,
        // since a raw slash in either would add a level.
        EXPECT_EQ(app::UserLogPath(base.Path(), nick), dir + "/" + app::EscapeNick(nick) + ".log");
    }
    // One folder per nick and nothing outside.
    int folders = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        folders += entry.is_directory() ? 1 : 0;
    }
    // Two nicks sharing a folder would make this count too low, a stray folder in the base too
    // high.
    EXPECT_EQ(folders, static_cast<int>(std::size(nicks)));
}

TEST(UserDir, escaped_percent_nick_does_not_collide_with_the_letter) {
    TempFolder base;
    engine::UsedFlags flags;
    app::LoadUserMemory(base.Path(), "A", flags);
    flags[7] = true;
    app::SaveUserMemory(base.Path(), "A", flags);

    // Clears what is left of A in memory, so that a set flag 7 after the next load could only have
    // come from A's file.
    flags.Clear();
    app::LoadUserMemory(base.Path(), "%41", flags);
    EXPECT_FALSE(flags[7]) << "the nick %41 read the memory of A";
    EXPECT_NE(app::UserDir(base.Path(), "A"), app::UserDir(base.Path(), "%41"));
}

TEST(LoadUserMemory, first_message_creates_folder_and_100_zero_lines) {
    TempFolder base;
    engine::UsedFlags flags;
    flags[3] = true;  // what the last user left behind
    app::LoadUserMemory(base.Path(), "ann", flags);

    EXPECT_EQ(flags, engine::UsedFlags{});
    // The folder's Path() ends in a separator, so names are appended to it directly.
    const std::string bytes = ReadBytes(base.Path() + "ann/memory.PM2");
    EXPECT_EQ(bytes.size(), 300u);
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        expected += "0\r\n";
    }
    EXPECT_EQ(bytes, expected);
}

TEST(LoadUserMemory, each_line_sets_clears_or_keeps_its_flag) {
    struct Case {
        const char* name;
        std::string file;      // the memory file as found
        std::string before;    // flags left by the last user, 100 characters
        std::string expected;  // flags afterwards
    };
    const std::string zeros(100, '0');
    const std::string ones(100, '1');
    auto with = [](std::string s, std::size_t at, char c) {
        s[at] = c;
        return s;
    };
    std::vector<std::string> hundredOnes(100, "1");
    std::vector<std::string> xAt5(100, "1");
    xAt5[4] = "x";
    std::vector<std::string> emptyAt5(100, "0");
    emptyAt5[4] = "";
    std::vector<std::string> longer(1000, "0");
    longer.insert(longer.end(), {"1", "1", "1"});
    std::vector<std::string> firstCharCounts(100, "0");
    firstCharCounts[9] = "1abc";
    firstCharCounts[10] = " 1";

    const Case cases[] = {
        {"every line 1 sets every flag", Lines(hundredOnes), zeros, ones},
        {"x in line 5 keeps flag 5 set", Lines(xAt5), with(zeros, 4, '1'), ones},
        {"x in line 5 keeps flag 5 clear", Lines(xAt5), zeros, with(ones, 4, '0')},
        {"empty line 5 keeps flag 5 set", Lines(emptyAt5), ones, with(zeros, 4, '1')},
        {"lines after the 1000th are ignored", Lines(longer), zeros, zeros},
        {"only the first character counts", Lines(firstCharCounts), zeros, with(zeros, 9, '1')},
        {"short file keeps the flags it has no line for", Lines({"1", "0"}), ones,
         with(with(ones, 0, '1'), 1, '0')},
        {"empty file keeps every flag", "", with(zeros, 50, '1'), with(zeros, 50, '1')},
        {"LF-only lines are read like CR LF", "1\n0\n1\n", zeros,
         with(with(zeros, 0, '1'), 2, '1')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder base;
        // The folder is made by hand because the file must be there before the load; otherwise the
        // load would take the user for a new one and write 100 zero lines.
        ASSERT_EQ(::mkdir((base.Path() + "bob").c_str(), 0777), 0);
        WriteBytes(base.Path() + "bob/memory.PM2", c.file);
        engine::UsedFlags flags = FlagsFrom(c.before);
        app::LoadUserMemory(base.Path(), "bob", flags);
        EXPECT_EQ(FlagsText(flags), c.expected);
    }
}

TEST(SaveUserMemory, writes_exactly_300_bytes_of_the_flags) {
    TempFolder base;
    engine::UsedFlags flags;
    app::LoadUserMemory(base.Path(), "ann", flags);
    flags[1] = true;
    flags[42] = true;
    flags[100] = true;
    app::SaveUserMemory(base.Path(), "ann", flags);

    const std::string bytes = ReadBytes(base.Path() + "ann/memory.PM2");
    ASSERT_EQ(bytes.size(), 300u);
    for (int g = 1; g <= 100; ++g) {
        // Cuts out the three bytes of group g: group 42 starts at byte 123.
        const std::string line = bytes.substr(static_cast<std::size_t>(g - 1) * 3, 3);
        EXPECT_EQ(line, (g == 1 || g == 42 || g == 100) ? "1\r\n" : "0\r\n") << "line " << g;
    }
    // No temporary file is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(base.Path() + "ann")) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(SaveUserMemory, rewrites_the_file_only_when_its_bytes_change) {
    struct Case {
        const char* name;
        std::string before;  // the memory file as found
        int flagToSet;       // 0: the reply sets no flag
        bool rewritten;
    };
    const std::string zeros = Lines(std::vector<std::string>(100, "0"));
    std::string groupSeven = zeros;
    groupSeven[6 * 3] = '1';
    // What decides is the bytes, not the flags. "0\n" loads as all flags clear, just like 100 zero
    // lines, yet it is rewritten because saving would produce 300 bytes. A file with 101 lines is
    // rewritten for the same reason and shrinks to 100.
    const Case cases[] = {
        {"flags as they were", zeros, 0, false},
        {"a flag already set is set again", groupSeven, 7, false},
        {"a new flag", zeros, 7, true},
        {"same flags written in another form", "0\n", 0, true},
        {"same flags with lines beyond the 100th", zeros + "0\r\n", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder base;
        ASSERT_EQ(::mkdir((base.Path() + "ann").c_str(), 0777), 0);
        const std::string path = base.Path() + "ann/memory.PM2";
        WriteBytes(path, c.before);
        // An old time stamp, so that any write shows even within the clock's resolution.
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
        struct stat before {};
        // Taken before the load as well as the save, so a load that touched an existing file would
        // show up too.
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        engine::UsedFlags flags;
        app::LoadUserMemory(base.Path(), "ann", flags);
        if (c.flagToSet != 0)
            flags[c.flagToSet] = true;
        app::SaveUserMemory(base.Path(), "ann", flags);

        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // Holds in every case: whether written or left alone, the file must end up with exactly
        // the bytes these flags produce.
        EXPECT_EQ(ReadBytes(path), app::MemoryFileBytes(flags));
        // A rewrite puts a new file in place of the old one by renaming, so the inode number
        // changes. Writing into the old file would keep the number, and the time stamp check below
        // would catch that where no write is expected.
        EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten) << "a new file took the name";
        EXPECT_EQ(after.st_mtim.tv_sec != before.st_mtim.tv_sec, c.rewritten);
    }
}

TEST(UserMemory, groups_above_100_have_lines_as_far_as_the_highest_flag_set) {
    struct Case {
        const char* name;
        std::vector<int> set;  // flags set before saving
        std::size_t lines;     // lines of the file written
    };
    // The file never has fewer than 100 lines and grows only up to the highest flag set. With
    // flags 3, 120 and 537 it has 537 lines, or 1611 bytes, and the clear groups in between are
    // written as 0.
    const Case cases[] = {
        {"no flag", {}, 100},
        {"flags up to 100 only", {1, 100}, 100},
        {"flag 101", {101}, 101},
        {"flag 537 and lower ones", {3, 120, 537}, 537},
        {"the last group", {1000}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder base;
        engine::UsedFlags flags;
        app::LoadUserMemory(base.Path(), "ann", flags);
        for (const int group : c.set)
            flags[group] = true;
        app::SaveUserMemory(base.Path(), "ann", flags);
        const std::string bytes = ReadBytes(base.Path() + "ann/memory.PM2");
        EXPECT_EQ(bytes.size(), c.lines * 3);

        // A fresh set, so what it holds afterwards comes from the file alone. The comparison
        // covers all groups, which FlagsText with its 100 would not.
        engine::UsedFlags read;
        app::LoadUserMemory(base.Path(), "ann", read);
        EXPECT_EQ(read, flags) << "the file did not give back the flags it was written from";
    }
}

TEST(LoadUserMemory, a_file_of_100_lines_clears_the_groups_above_100_the_last_user_left) {
    struct Case {
        const char* name;
        std::string file;
        bool flag50;  // after loading; the last user left every flag set
        bool flag150;
    };
    // A missing line means different things on either side of group 100. The one-line file "0"
    // leaves flag 50 as the last user had it but clears flag 150; otherwise one user's high flags
    // would pass to the next whose file is short.
    const Case cases[] = {
        {"a file of 100 lines", Lines(std::vector<std::string>(100, "0")), false, false},
        {"a short file keeps flags up to 100 as it always did", Lines({"0"}), true, false},
        {"a file of 200 lines sets what it says", Lines(std::vector<std::string>(200, "1")), true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder base;
        ASSERT_EQ(::mkdir((base.Path() + "bob").c_str(), 0777), 0);
        WriteBytes(base.Path() + "bob/memory.PM2", c.file);
        engine::UsedFlags flags;
        // Every flag starts set, so one found clear below was cleared by the load.
        for (int g = 1; g <= engine::UsedFlags::kCount; ++g)
            flags[g] = true;
        app::LoadUserMemory(base.Path(), "bob", flags);
        EXPECT_EQ(flags[50], c.flag50);
        EXPECT_EQ(flags[150], c.flag150);
        // None of the files reaches the last group, the longest having 200 lines, so it must be
        // cleared each time.
        EXPECT_FALSE(flags[engine::UsedFlags::kCount]);
    }
}

TEST(SaveUserMemory, short_file_is_written_back_in_full) {
    TempFolder base;
    ASSERT_EQ(::mkdir((base.Path() + "bob").c_str(), 0777), 0);
    WriteBytes(base.Path() + "bob/memory.PM2", "1\r\nx\r\n");
    engine::UsedFlags flags;
    flags[2] = true;
    app::LoadUserMemory(base.Path(), "bob", flags);
    app::SaveUserMemory(base.Path(), "bob", flags);
    EXPECT_EQ(ReadBytes(base.Path() + "bob/memory.PM2"),
              "1\r\n1\r\n" + Lines(std::vector<std::string>(98, "0")));
}

TEST(UserMemory, two_users_in_turn_keep_their_own_flags) {
    TempFolder base;
    engine::UsedFlags flags;  // the one program-wide set

    app::LoadUserMemory(base.Path(), "ann", flags);
    flags[3] = true;
    app::SaveUserMemory(base.Path(), "ann", flags);

    // The same set is passed on with ann's flag 3 still in it; loading bob, who has no file yet,
    // must clear it.
    app::LoadUserMemory(base.Path(), "bob", flags);
    EXPECT_FALSE(flags[3]) << "a new user starts with no flags";
    flags[4] = true;
    app::SaveUserMemory(base.Path(), "bob", flags);

    // Ann's file now exists, and its lines both set flag 3 again and clear the flag 4 that bob
    // left.
    app::LoadUserMemory(base.Path(), "ann", flags);
    EXPECT_TRUE(flags[3]);
    EXPECT_FALSE(flags[4]) << "bob's flag showed in ann's memory";

    std::string annExpected(100, '0');
    annExpected[2] = '1';
    std::string bobExpected(100, '0');
    bobExpected[3] = '1';
    // A second set, so that the files are checked apart from whatever the shared one holds.
    engine::UsedFlags fromFile;
    app::LoadUserMemory(base.Path(), "bob", fromFile);
    EXPECT_EQ(FlagsText(fromFile), bobExpected);
    app::LoadUserMemory(base.Path(), "ann", fromFile);
    EXPECT_EQ(FlagsText(fromFile), annExpected);
}

TEST(LoadUserMemory, a_folder_that_cannot_be_created_raises_on_the_file) {
    TempFolder base;
    // A file where the folder should be: the creation fails silently, the file write fails.
    WriteBytes(base.Path() + "ann", "not a folder");
    engine::UsedFlags flags;
    // Each of the three calls has to go through "ann" as a folder, which a regular file cannot be,
    // so each must raise and not carry on without its file.
    EXPECT_THROW(app::LoadUserMemory(base.Path(), "ann", flags), platform::Error);
    EXPECT_THROW(app::SaveUserMemory(base.Path(), "ann", flags), platform::Error);
    EXPECT_THROW(app::OpenUserLog(base.Path(), "ann"), platform::Error);
}

TEST(ConversationLogLine, has_time_in_brackets_then_nick_in_angles) {
    struct Case {
        const char* name;
        std::string time, nick, text, expected;
    };
    // The text goes in unchanged, so an empty one still leaves the blank after the bracket. The
    // nick is not escaped here because it is no part of a path.
    const Case cases[] = {
        {"plain", "14:05:09", "ann", "hello", "[14:05:09] <ann> hello"},
        {"empty text keeps the blank", "1:02:03 PM", "Parlomat", "", "[1:02:03 PM] <Parlomat> "},
        {"control bytes unchanged", "00:00:00", "ann", "\x01VERSION\x01",
         "[00:00:00] <ann> \x01VERSION\x01"},
        {"nick as given, not escaped", "t", "a/b", "x", "[t] <a/b> x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::ConversationLogLine(c.time, c.nick, c.text), c.expected);
    }
}

TEST(ConversationLogLine, now_carries_a_clock_time_without_zone) {
    // This overload takes the time from the clock, so the test can check only the shape of the
    // line, not the exact time.
    const std::string line = app::ConversationLogLine("ann", "hi");
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.front(), '[');
    const auto close = line.find("] <ann> hi");
    ASSERT_NE(close, std::string::npos);
    // Nothing may follow the text: the match has to reach the end of the line.
    EXPECT_EQ(close + std::string("] <ann> hi").size(), line.size());
    const std::string time = line.substr(1, close - 1);
    // Hours, minutes and seconds: at least two separators between digits.
    int digits = 0;
    for (char c : time) {
        digits += (c >= '0' && c <= '9') ? 1 : 0;
    }
    // Five is the least a clock time can have when the hour is written with one digit, as in
    // 1:02:03.
    EXPECT_GE(digits, 5) << time;
    EXPECT_EQ(time.find("UTC"), std::string::npos) << time;
}

TEST(OpenUserLog, appends_and_never_truncates) {
    TempFolder base;
    engine::UsedFlags flags;
    // Loading comes first because it creates the folder in which the log is opened.
    app::LoadUserMemory(base.Path(), "a/b", flags);
    {
        auto log = app::OpenUserLog(base.Path(), "a/b");
        log.WriteLine("one");
        log.Close();
    }
    {
        // Opened a second time on a file that already has a line; the first line must survive.
        auto log = app::OpenUserLog(base.Path(), "a/b");
        log.WriteLine("two");
        // Closed by going out of scope.
    }
    EXPECT_EQ(ReadBytes(base.Path() + "a%2Fb/a%2Fb.log"), "one\r\ntwo\r\n");
}

// Started in the file-system root, the base folder ends in two separators; every file built on
// it must still be the one a single separator names.
TEST(UserFiles, a_doubled_separator_in_the_base_folder_names_the_same_files) {
    struct Case {
        const char* name;
        std::function<void(const std::string& base)> write;
        // Also tells how many entries the base should hold at the end. "Debug.log" has no slash
        // and lies beside the ann folder, which makes two; the other files lie inside that folder,
        // which leaves one.
        const char* file;  // relative to the base folder
        // Null for the memory file, whose expected bytes are worked out from the flags instead.
        const char* bytes;
    };
    // The memory case captures this set by reference and the expected bytes are made from it too,
    // so it must outlive the table and keep flag 2.
    engine::UsedFlags flags;
    flags[2] = true;
    const Case cases[] = {
        {"memory file", [&](const std::string& base) { app::SaveUserMemory(base, "ann", flags); },
         "ann/memory.PM2", nullptr},
        {"conversation log",
         [](const std::string& base) {
             platform::TextWriter log = app::OpenUserLog(base, "ann");
             log.WriteLine("[t] <ann> hi");
             log.Close();
         },
         "ann/ann.log", "[t] <ann> hi\r\n"},
        {"debug log", [](const std::string& base) { app::AppendDebugLog(base, "x :y"); },
         "Debug.log", "x :y\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string doubled = folder.Path() + "/";
        // Loading a new user clears the set it is given. Passing flags here would wipe flag 2
        // before the save writes it.
        engine::UsedFlags loaded;
        app::LoadUserMemory(doubled, "ann", loaded);  // creates the user folder
        c.write(doubled);
        const std::string expected = c.bytes ? std::string(c.bytes) : app::MemoryFileBytes(flags);
        EXPECT_EQ(ReadBytes(folder / c.file), expected);
        // Compares the folders themselves and not their spelling, which differs by the extra
        // separator.
        EXPECT_TRUE(fs::equivalent(app::UserDir(doubled, "ann"), folder / "ann"));
        // Nothing lands beside the folder under another name.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
                  std::string(c.file).find('/') == std::string::npos ? 2 : 1);
    }
}

TEST(AppendDebugLog, adds_one_line_per_call_in_order) {
    TempFolder base;
    app::AppendDebugLog(base.Path(), "Parlomat :hi");
    // An empty text still adds its line end, so the file keeps one line per call.
    app::AppendDebugLog(base.Path(), "");
    app::AppendDebugLog(base.Path(), "#room :x");
    EXPECT_EQ(ReadBytes(base.Path() + "Debug.log"), "Parlomat :hi\r\n\r\n#room :x\r\n");
}

// Each case scripts the failures of one kind of system call, runs one action and then checks four
// things: the error text, the memory file, the flags in memory, and that no temporary file or open
// descriptor remains. An interrupted or short call must be carried on unnoticed, while a real
// error must reach the caller.
TEST(UserFiles, a_failing_file_call_raises_its_text_and_leaves_no_half_written_file) {
    using Action = std::function<void(const std::string& base, engine::UsedFlags& flags,
                                      const platform::FileCalls& calls)>;
    const Action load = [](const std::string& base, engine::UsedFlags& flags,
                           const platform::FileCalls& calls) {
        app::LoadUserMemory(base, "ann", flags, calls);
    };
    const Action saveWithFlag7 = [](const std::string& base, engine::UsedFlags& flags,
                                    const platform::FileCalls& calls) {
        // The action does not load first, so the set holds flag 7 alone. A successful save
        // therefore replaces flag 3 in the file and does not add to it.
        flags[7] = true;
        app::SaveUserMemory(base, "ann", flags, calls);
    };
    const Action logLine = [](const std::string& base, engine::UsedFlags&,
                              const platform::FileCalls& calls) {
        platform::TextWriter log = app::OpenUserLog(base, "ann", calls);
        log.WriteLine("[t] <ann> hi");
        log.Close();
    };
    const Action debugLine = [](const std::string& base, engine::UsedFlags&,
                                const platform::FileCalls& calls) {
        app::AppendDebugLog(base, "ann :hi", calls);
    };
    std::string flag3(100, '0');
    flag3[2] = '1';
    const std::string zeros(100, '0');
    std::string flag7 = zeros;
    flag7[6] = '1';
    struct Case {
        const char* name;
        bool memoryBefore;  // the user's folder with a memory file where flag 3 is set
        Action action;
        // A pointer to member picks the list to script, so one table covers mkdir, open, read,
        // write and rename.
        std::deque<int> ScriptedFiles::*calls;
        // The errno values the chosen call fails with, in turn. After {EINTR, EINTR} the read must
        // be tried a third time to succeed.
        std::deque<int> answers;
        // The most bytes one write accepts, 0 for no limit. With 10, the 300 bytes of a memory
        // file need at least 30 writes, each going on where the last one stopped.
        std::size_t writeAtMost;
        std::string error;        // empty: no error
        // Points into flag3 or flag7 above, so those strings must outlive the table and stay
        // unchanged.
        const char* memoryAfter;  // the flags in the memory file; nullptr: no file
        std::string flagsAfter;   // the flags in memory
    };
    // A failed mkdir is not reported itself; opening the memory file in the missing folder then
    // gives "File not found". A new file that meets a full disk is removed again. When the rename
    // fails, the old file keeps flag 3 while memory already has flag 7, so the two differ until a
    // later save succeeds. A failed read leaves the flags clear and the file as it was.
    const Case cases[] = {
        {"the user's folder cannot be made: the memory file says why",
         false,
         load,
         &ScriptedFiles::mkdirErrors,
         {EACCES},
         0,
         "File not found",
         nullptr,
         zeros},
        {"a new memory file meets a full disk",
         false,
         load,
         &ScriptedFiles::writeErrors,
         {ENOSPC},
         0,
         std::strerror(ENOSPC),
         nullptr,
         zeros},
        {"an interrupted read of the memory file",
         true,
         load,
         &ScriptedFiles::readErrors,
         {EINTR, EINTR},
         0,
         "",
         flag3.c_str(),
         flag3},
        {"the memory file cannot be read",
         true,
         load,
         &ScriptedFiles::readErrors,
         {EIO},
         0,
         std::strerror(EIO),
         flag3.c_str(),
         zeros},
        {"saving through short writes",
         true,
         saveWithFlag7,
         &ScriptedFiles::writeErrors,
         {},
         10,
         "",
         flag7.c_str(),
         flag7},
        {"saving is interrupted",
         true,
         saveWithFlag7,
         &ScriptedFiles::writeErrors,
         {EINTR},
         0,
         "",
         flag7.c_str(),
         flag7},
        {"saving fails at the rename",
         true,
         saveWithFlag7,
         &ScriptedFiles::renameErrors,
         {EBUSY},
         0,
         std::strerror(EBUSY),
         flag3.c_str(),
         flag7},
        {"the conversation log may not be opened",
         true,
         logLine,
         &ScriptedFiles::openErrors,
         {EACCES},
         0,
         "Access denied",
         flag3.c_str(),
         zeros},
        {"the conversation log meets a full disk",
         true,
         logLine,
         &ScriptedFiles::writeErrors,
         {ENOSPC},
         0,
         std::strerror(ENOSPC),
         flag3.c_str(),
         zeros},
        {"the debug log meets a full disk",
         true,
         debugLine,
         &ScriptedFiles::writeErrors,
         {ENOSPC},
         0,
         std::strerror(ENOSPC),
         flag3.c_str(),
         zeros},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder base;
        // Without this the base stays empty and the load takes the path that creates the folder
        // and a new file.
        if (c.memoryBefore) {
            ASSERT_EQ(::mkdir((base / "ann").c_str(), 0777), 0);
            WriteBytes(base / "ann/memory.PM2", app::MemoryFileBytes(FlagsFrom(flag3)));
        }
        ScriptedFiles files;
        // Only the chosen list is filled; the other calls have no failures scripted.
        files.*c.calls = c.answers;
        files.writeAtMost = c.writeAtMost;
        engine::UsedFlags flags;
        try {
            c.action(base.Path(), flags, files.Calls());
            // Reached only when nothing was raised, so a case that expects an error fails here.
            // The checks below still run.
            EXPECT_EQ(c.error, "") << "no error";
        } catch (const platform::Error& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        EXPECT_EQ(FlagsText(flags), c.flagsAfter);
        const std::string memory = base / "ann/memory.PM2";
        // Stops the case on a mismatch, since the bytes can be compared only if the file is there.
        ASSERT_EQ(fs::exists(memory), c.memoryAfter != nullptr);
        if (c.memoryAfter != nullptr) {
            EXPECT_EQ(ReadBytes(memory), app::MemoryFileBytes(FlagsFrom(c.memoryAfter)));
        }
        // Searches the user's folder as well as the base, since a temporary file is written beside
        // the file it is to replace.
        for (const auto& entry : fs::recursive_directory_iterator(base.Path())) {
            EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
        }
        // An unused answer would mean that the scripted call was never reached, or not repeated
        // after an interruption, and the case had passed without testing it.
        EXPECT_TRUE(files.AllUsed());
        // Descriptors must be closed on the error paths too, where the exception leaves the
        // function early.
        EXPECT_TRUE(files.openDescriptors.empty());
        EXPECT_EQ(files.strayCloses, 0);
    }
}
