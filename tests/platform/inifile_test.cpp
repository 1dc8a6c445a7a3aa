// The profile's INI file: what a read returns, where a write goes, and that nothing is cached.
#include "platform/inifile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "tests/support/scriptedfiles.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// One file content, one question put to it, and the answer. The default asked for is "<def>", so
// an expected "<def>" means not found, while "" means found but empty.
struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

// The order of the steps on a value shows in the quote cases: blanks are trimmed first, then one
// pair of matching quotes is removed, and what stood inside the quotes is left alone. So = "x"
// with blanks around it gives x, but " x " in quotes keeps its blanks.
TEST(IniFileRead, finds_values_by_the_rules_of_the_profile_file) {
    const std::string longValue(3000, 'v');
    // Case is ignored for ASCII letters only: the bytes C4 and E4 differ by the same 0x20 as a
    // capital and its small letter, yet they must not match. The two long values meet the limit
    // from both sides: 3000 characters are cut to 2047, and exactly 2047 lose nothing.
    const ReadCase cases[] = {
        {"empty file", "", "IRC", "NickName", "<def>"},
        {"plain value", "[IRC]\nNickName=bot\n", "IRC", "NickName", "bot"},
        {"CR LF lines", "[IRC]\r\nNickName=bot\r\nPort=7000\r\n", "IRC", "Port", "7000"},
        {"last line without an end", "[IRC]\nNickName=bot", "IRC", "NickName", "bot"},
        {"section case ignored", "[irc]\nNickName=bot\n", "IRC", "NickName", "bot"},
        {"key case ignored", "[IRC]\nnickname=bot\n", "IRC", "NickName", "bot"},
        {"non-ASCII bytes compare exactly", "[\xc4]\nk=1\n", "\xe4", "k", "<def>"},
        {"missing section", "[Person]\nNickName=bot\n", "IRC", "NickName", "<def>"},
        {"missing key", "[IRC]\nServer=x\n", "IRC", "NickName", "<def>"},
        {"empty value is not the default", "[IRC]\nNickName=\n", "IRC", "NickName", ""},
        {"blank value is empty", "[IRC]\nNickName= \t \n", "IRC", "NickName", ""},
        {"blanks trimmed at both ends", "[IRC]\nNickName= \t bot 7\t \n", "IRC", "NickName",
         "bot 7"},
        {"blanks around key and section", "  [ IRC ]  \n  NickName  =bot\n", "IRC", "NickName",
         "bot"},
        {"double quotes removed", "[IRC]\nNickName=\"my bot\"\n", "IRC", "NickName", "my bot"},
        {"single quotes removed", "[IRC]\nNickName='my bot'\n", "IRC", "NickName", "my bot"},
        {"quotes inside the blanks removed", "[IRC]\nNickName= \"x\" \n", "IRC", "NickName", "x"},
        {"blanks inside quotes kept", "[IRC]\nNickName=\" x \"\n", "IRC", "NickName", " x "},
        {"only one pair of quotes removed", "[IRC]\nNickName=\"\"x\"\"\n", "IRC", "NickName",
         "\"x\""},
        {"empty quotes give empty", "[IRC]\nNickName=\"\"\n", "IRC", "NickName", ""},
        {"mismatched quotes kept", "[IRC]\nNickName=\"x'\n", "IRC", "NickName", "\"x'"},
        {"a single quote char kept", "[IRC]\nNickName=\"\n", "IRC", "NickName", "\""},
        {"quote on one side kept", "[IRC]\nNickName=\"x\n", "IRC", "NickName", "\"x"},
        {"text after the first equals sign", "[IRC]\nNickName=a=b\n", "IRC", "NickName", "a=b"},
        {"first matching key wins", "[IRC]\nNickName=one\nnickname=two\n", "IRC", "NickName",
         "one"},
        {"first matching section wins", "[IRC]\nNickName=one\n[irc]\nNickName=two\n", "IRC",
         "NickName", "one"},
        {"key outside any section ignored", "NickName=top\n[IRC]\nServer=x\n", "IRC", "NickName",
         "<def>"},
        {"key of another section not taken", "[IRC]\nServer=x\n[Person]\nNickName=p\n", "IRC",
         "NickName", "<def>"},
        {"line without equals sign ignored", "[IRC]\nNickName\nNickName=bot\n", "IRC", "NickName",
         "bot"},
        {"value capped at 2047 characters", "[IRC]\nNickName=" + longValue + "\n", "IRC",
         "NickName", std::string(2047, 'v')},
        {"2047 characters kept whole", "[IRC]\nNickName=" + longValue.substr(0, 2047) + "\n", "IRC",
         "NickName", std::string(2047, 'v')},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is written over for each case, and a new IniFile reads it.
        WriteBytes(folder / "p.ini", c.file);
        EXPECT_EQ(platform::IniFile(folder / "p.ini").ReadString(c.section, c.key, "<def>"),
                  c.expected);
    }
}

// Reading does not raise: a missing file, a missing folder on the way and a folder in place of the
// file all end in the caller's default.
TEST(IniFileRead, a_missing_or_unreadable_file_gives_the_default) {
    TempFolder folder;
    EXPECT_EQ(platform::IniFile(folder / ".ini").ReadString("IRC", "NickName", "Parlomat"),
              "Parlomat");
    EXPECT_EQ(platform::IniFile(folder / "no/such.ini").ReadString("IRC", "Port", "6667"), "6667");
    EXPECT_EQ(platform::IniFile(folder.Path()).ReadString("IRC", "Port", "6667"), "6667");
}

// The expected text is compared byte for byte, so it fixes the line ends and the place of a new
// line as well as the value.
struct WriteCase {
    const char* name;
    std::string before;  // the file's bytes; "<none>" for no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// Other lines keep their text and order but not their line ends: the whole file comes out with CR
// LF, even where it had plain LF or no end on its last line.
TEST(IniFileWrite, puts_the_value_in_its_place_and_keeps_every_other_line) {
    // A new key goes behind the last filled line of its section, ahead of the blank line that
    // separates it from the next: Server=s lands directly below NickName=bot and the gap before
    // [Person] stays. An existing section or key keeps its own spelling, so [irc] and nickname are
    // not rewritten as asked for.
    const WriteCase cases[] = {
        {"creates a missing file", "<none>", "IRC", "NickName", "bot", "[IRC]\r\nNickName=bot\r\n"},
        {"writes into an empty file", "", "IRC", "NickName", "bot", "[IRC]\r\nNickName=bot\r\n"},
        {"replaces in place keeping the key's spelling", "[irc]\r\nnickname=old\r\nServer=s\r\n",
         "IRC", "NickName", "new", "[irc]\r\nnickname=new\r\nServer=s\r\n"},
        {"replaces only the first matching key", "[IRC]\nNickName=a\nNickName=b\n", "IRC",
         "NickName", "c", "[IRC]\r\nNickName=c\r\nNickName=b\r\n"},
        {"replaces in the right section", "[IRC]\nName=i\n[Person]\nName=p\n", "Person", "Name",
         "x", "[IRC]\r\nName=i\r\n[Person]\r\nName=x\r\n"},
        {"adds a key at the end of its section",
         "[IRC]\r\nNickName=bot\r\n\r\n[Person]\r\nName=p\r\n", "IRC", "Server", "s",
         "[IRC]\r\nNickName=bot\r\nServer=s\r\n\r\n[Person]\r\nName=p\r\n"},
        {"adds a key to a section that ends the file", "[IRC]\nNickName=bot", "IRC", "Port", "6667",
         "[IRC]\r\nNickName=bot\r\nPort=6667\r\n"},
        {"adds a key to an empty section", "[IRC]\n[Person]\n", "IRC", "Port", "1",
         "[IRC]\r\nPort=1\r\n[Person]\r\n"},
        {"adds a new section at the end", "[IRC]\r\nNickName=bot\r\n", "Person", "Name", "p",
         "[IRC]\r\nNickName=bot\r\n[Person]\r\nName=p\r\n"},
        {"keeps lines outside sections and comments", "; note\r\n[IRC]\r\n; c\r\nNickName=a\r\n",
         "IRC", "NickName", "b", "; note\r\n[IRC]\r\n; c\r\nNickName=b\r\n"},
        {"writes the value unchanged without quotes", "", "Person", "Name", " \"x y\" ",
         "[Person]\r\nName= \"x y\" \r\n"},
        {"writes an empty value", "[IRC]\nNickName=bot\n", "IRC", "NickName", "",
         "[IRC]\r\nNickName=\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.before != "<none>") {
            WriteBytes(folder / "p.ini", c.before);
        }
        platform::IniFile ini(folder / "p.ini");
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ReadBytes(folder / "p.ini"), c.after);
        // The folder is listed after the write: anything besides p.ini would be a helper file left
        // behind.
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"p.ini"}) << "no temporary file";
    }
}

TEST(IniFileWrite, a_value_written_reads_back) {
    // None of these has blanks at its ends or a pair of quotes around it, because a read strips
    // those and the value would not come back the same. 2047 characters is the longest that a read
    // returns whole.
    const std::string values[] = {"bot", "", "a=b", "1,70", "\xe4\xf6\xfc", std::string(2047, 'z')};
    TempFolder folder;
    platform::IniFile ini(folder / "p.ini");
    for (const auto& value : values) {
        SCOPED_TRACE(value);
        ini.WriteString("Person", "Name", value);
        // Read with another case than written, so the lookup has to find the key just stored and
        // not fall back to the default. From the second value on, the write replaces the line of
        // the one before.
        EXPECT_EQ(ini.ReadString("person", "NAME", "<def>"), value);
    }
}

// The write does not create the missing PROFILES folder; it raises, and the parent folder is still
// empty afterwards.
TEST(IniFileWrite, a_missing_folder_raises_unable_to_write_with_the_path) {
    TempFolder folder;
    const std::string path = folder / "PROFILES/bot.ini";
    EXPECT_ERROR_MSG(platform::IniFile(path).WriteString("IRC", "NickName", "x"),
                     "Unable to write to " + path);
    EXPECT_TRUE(folder.Entries().empty());
}

// The message of the error that writing into path raises, or "" when nothing is raised.
std::string ErrorOfWriting(const std::string& path) {
    try {
        // The default file calls are used here, so the real file system and the rights of the
        // running process decide.
        platform::IniFile(path).WriteString("IRC", "NickName", "x");
    } catch (const platform::Error& error) {
        return error.what();
    }
    // Cannot be confused with an expected message, as those begin with "Unable to write to".
    return "";
}

// The superuser may write any file, so as root the write is tried by a child that has given up
// its privileges and runs as the unprivileged user "nobody" (who may read the file but, like its
// owner, not write it).
TEST(IniFileWrite, a_read_only_file_raises_and_stays_as_it_was) {
    TempFolder folder;
    const std::string path = folder / "p.ini";
    WriteBytes(path, "[IRC]\r\nNickName=old\r\n");
    // Read permission stays for everybody, so the old content can be loaded and it is the write
    // that has to be refused.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string expected = "Unable to write to " + path;
    if (::geteuid() != 0) {
        EXPECT_EQ(ErrorOfWriting(path), expected);
    } else {
        // The folder is open to all, so only the file's own mode can refuse the write.
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child reports through its exit status, since a failed expectation in it would not
        // reach the parent's test result. It leaves with _exit, which skips destructors and exit
        // handlers; a normal return would run the rest of the test program twice and destroy the
        // parent's temporary folder.
        if (child == 0) {
            constexpr uid_t kNobody = 65534;
            // The order matters: groups and group id have to be changed while the process is still
            // root, because after setuid it no longer has the right to. Status 77 keeps a failure
            // here apart from 1, which stands for a wrong or missing message.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(77);
            ::_exit(ErrorOfWriting(path) == expected ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit status has a meaning only if the child exited by itself and was not ended by a
        // signal, so this is checked before the status is read.
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 77) << "the child could not become the user nobody";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the write as nobody did not raise: " << expected;
    }
    // Holds for both branches: the refused write must not have emptied or shortened the file
    // before it failed.
    EXPECT_EQ(ReadBytes(path), "[IRC]\r\nNickName=old\r\n");
}

// Unlike a read, which treats a folder as a missing file and gives the default, a write has to
// raise.
TEST(IniFileWrite, a_folder_in_place_of_the_file_raises) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "p.ini");
    EXPECT_ERROR_MSG(platform::IniFile(folder / "p.ini").WriteString("IRC", "Port", "1"),
                     "Unable to write to " + (folder / "p.ini"));
}

// Two objects on one path stand for two users of the profile. The last step changes the file
// without any IniFile, so a read cannot rely on being told of a write by the class.
TEST(IniFile, nothing_is_cached_between_reads) {
    TempFolder folder;
    platform::IniFile first(folder / "p.ini");
    platform::IniFile second(folder / "p.ini");
    EXPECT_EQ(first.ReadString("IRC", "NickName", "<def>"), "<def>");
    second.WriteString("IRC", "NickName", "one");
    EXPECT_EQ(first.ReadString("IRC", "NickName", "<def>"), "one");
    second.WriteString("IRC", "NickName", "two");
    EXPECT_EQ(first.ReadString("IRC", "NickName", "<def>"), "two");
    WriteBytes(folder / "p.ini", "[IRC]\nNickName=edited\n");
    EXPECT_EQ(first.ReadString("IRC", "NickName", "<def>"), "edited");
}

// Failures no file mode can cause, scripted through the file seam: a read that fails inside the
// file, a system that cannot say whether the file is there. A file that may hold other settings
// is never replaced by one that holds only the new key; only a file the system calls missing
// starts empty.
TEST(IniFileWrite, only_a_file_the_system_calls_missing_starts_empty) {
    const std::string before = "[IRC]\r\nNickName=old\r\nServer=irc.example\r\n";
    struct Case {
        const char* name;
        // Errors to be answered in turn by the calls of each kind; once a list is used up, the
        // real file system answers.
        std::deque<int> openErrors, readErrors, statErrors;
        bool raises;
        std::string after;
    };
    // A failed open with ENOENT is not enough to start empty: a second look by stat has to say
    // ENOENT too. If that look ends in EACCES or EIO, the file may still be there, so the write
    // raises and NickName and Server survive.
    const Case cases[] = {
        {"the open refused", {EACCES}, {}, {}, true, before},
        {"a read that fails", {}, {EIO}, {}, true, before},
        {"said missing, then the system cannot tell", {ENOENT}, {}, {EACCES}, true, before},
        {"said missing, then the look fails otherwise", {ENOENT}, {}, {EIO}, true, before},
        {"said missing twice", {ENOENT}, {}, {ENOENT}, false, "[IRC]\r\nPort=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / "p.ini";
        // The file really exists in every case, the last one too. That one has both calls claim it
        // is missing, which makes the replacement visible: the old settings are gone and just
        // Port=1 is left.
        WriteBytes(path, before);
        testsupport::ScriptedFiles files;
        files.openErrors = c.openErrors;
        files.readErrors = c.readErrors;
        files.statErrors = c.statErrors;
        platform::IniFile ini(path, files.Calls());
        if (c.raises) {
            EXPECT_ERROR_MSG(ini.WriteString("IRC", "Port", "1"), "Unable to write to " + path);
        } else {
            ini.WriteString("IRC", "Port", "1");
        }
        // Proves that the scripted failures were met, for example that the second look did take
        // place after the open had said missing.
        EXPECT_TRUE(files.AllUsed());
        EXPECT_EQ(ReadBytes(path), c.after);
        EXPECT_TRUE(files.openDescriptors.empty());
    }
}

TEST(IniFileRead, a_read_that_fails_through_the_seam_gives_the_default) {
    TempFolder folder;
    WriteBytes(folder / "p.ini", "[IRC]\r\nPort=7000\r\n");
    testsupport::ScriptedFiles files;
    // One error for one read: the first ReadString meets it and gives 6667, and the second gets
    // through to the 7000 in the file. A failure must therefore not be remembered by the object.
    files.readErrors = {EIO};
    const platform::IniFile ini(folder / "p.ini", files.Calls());
    EXPECT_EQ(ini.ReadString("IRC", "Port", "6667"), "6667");
    EXPECT_EQ(ini.ReadString("IRC", "Port", "6667"), "7000");  // the next read reads again
    EXPECT_TRUE(files.AllUsed());
}

}  // namespace
