// The password file: private from its creation, its first line is the password, and a file that
// others may read is refused with a way to fix it; with scripted file calls, what reading and
// writing it do when the system interrupts or refuses a call.
#include "profiles/secretfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <ostream>

#include "tests/support/scriptedfiles.h"
#include "tests/support/tempfolder.h"

namespace profiles {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Secrets. Failed comparisons then show both fields as text.
void PrintTo(const Secrets& s, std::ostream* out) {
    *out << "{password '" << s.saslPassword << "', key '" << s.commandChannelKey << "'}";
}
}  // namespace profiles

namespace {

using profiles::ReadSecret;
using profiles::SecretPath;
using profiles::WriteSecret;
using testsupport::ReadBytes;
using testsupport::ScriptedFiles;
using testsupport::TempFolder;
using testsupport::WriteBytes;

class SecretFileTest : public testing::Test {
  protected:
    // WriteSecret does not make this folder and raises when it is missing, so it has to be there
    // before each test.
    void SetUp() override { std::filesystem::create_directory(folder / "PROFILES"); }
    std::string Path() const { return SecretPath(folder.Path(), "bot"); }
    // The mask 07777 keeps the set-user, set-group and sticky bits beside the nine permission
    // bits, so a stray one also fails the comparison with 0600. If stat fails, the failure is
    // recorded and the zeroed struct gives 0.
    mode_t Mode() const {
        struct stat status {};
        EXPECT_EQ(::stat(Path().c_str(), &status), 0);
        return status.st_mode & 07777;
    }
    TempFolder folder;
};

TEST_F(SecretFileTest, lies_beside_the_profile_and_is_written_private_with_one_line) {
    EXPECT_EQ(Path(), folder.Path() + "PROFILES/bot.secret");
    WriteSecret(folder.Path(), "bot", "s3cret pass");
    EXPECT_EQ(ReadBytes(Path()), "s3cret pass\n");
    EXPECT_EQ(Mode(), 0600u);
    EXPECT_EQ(ReadSecret(folder.Path(), "bot"), "s3cret pass");
}

// Writing into the old file would keep its 0644. The new content goes into a temporary file that
// is then renamed over the old one, so the mode is that of the new file.
TEST_F(SecretFileTest, a_rewrite_stays_private_even_over_a_file_that_was_not) {
    WriteBytes(Path(), "old\n");
    ::chmod(Path().c_str(), 0644);
    WriteSecret(folder.Path(), "bot", "new");
    EXPECT_EQ(Mode(), 0600u);
    EXPECT_EQ(ReadSecret(folder.Path(), "bot"), "new");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"PROFILES"});
}

// One line end is taken off, LF or CR LF, and nothing else is trimmed: blanks may belong to a
// password, unlike in the profile file, where outer blanks are dropped.
TEST_F(SecretFileTest, the_first_line_is_the_password_whatever_line_end_follows) {
    const struct {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"empty file", "", ""},
        {"no line end", "pw", "pw"},
        {"LF", "pw\n", "pw"},
        {"CR LF", "pw\r\n", "pw"},
        {"second line ignored", "pw\nother\n", "pw"},
        {"blanks kept", " p w \n", " p w "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The chmod after this is needed because ReadSecret refuses a file with wider permissions
        // before its content matters. It comes after the write because in the first round the file
        // does not exist until then.
        WriteBytes(Path(), c.bytes);
        ::chmod(Path().c_str(), 0600);
        EXPECT_EQ(ReadSecret(folder.Path(), "bot"), c.expected);
    }
}

// Position alone tells the two secrets apart, so an empty first line has to count: "\nkey\n" is an
// empty password and a key, not a password "key".
TEST_F(SecretFileTest, the_second_line_is_the_key_of_the_command_channel) {
    using profiles::ReadSecrets;
    using profiles::Secrets;
    const struct {
        const char* name;
        std::string bytes;
        Secrets expected;
    } cases[] = {
        {"an old one-line file has no key", "pw\n", {"pw", ""}},
        {"both lines", "pw\nkey\n", {"pw", "key"}},
        {"CR LF line ends", "pw\r\nkey\r\n", {"pw", "key"}},
        {"no line end after the key", "pw\nkey", {"pw", "key"}},
        {"a key without a password", "\nkey\n", {"", "key"}},
        {"a third line is ignored", "pw\nkey\nmore\n", {"pw", "key"}},
        {"empty file", "", {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path(), c.bytes);
        ::chmod(Path().c_str(), 0600);
        EXPECT_EQ(ReadSecrets(folder.Path(), "bot"), c.expected);
    }
}

TEST_F(SecretFileTest, both_secrets_are_written_private_and_read_back) {
    using profiles::ReadSecrets;
    using profiles::Secrets;
    using profiles::WriteSecrets;
    WriteSecrets(folder.Path(), "bot", {"pw", "sesame"});
    EXPECT_EQ(ReadBytes(Path()), "pw\nsesame\n");
    EXPECT_EQ(Mode(), 0600u);
    EXPECT_EQ(ReadSecrets(folder.Path(), "bot"), (Secrets{"pw", "sesame"}));
    // With a key but no password the file must still be written, its first line left empty, so
    // that "sesame" stays on the second line when read back.
    WriteSecrets(folder.Path(), "bot", {"", "sesame"});
    EXPECT_EQ(ReadSecrets(folder.Path(), "bot"), (Secrets{"", "sesame"}));
    WriteSecrets(folder.Path(), "bot", {"pw", ""});
    EXPECT_EQ(ReadBytes(Path()), "pw\n") << "without a key the file keeps its one line";
    // The file goes away once both secrets are empty; one of them is enough to keep it.
    WriteSecrets(folder.Path(), "bot", {"", ""});
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(SecretFileTest, no_file_means_no_password_and_an_empty_password_removes_the_file) {
    // A missing file gives an empty password and no error, so a caller cannot tell it from an
    // empty file.
    EXPECT_EQ(ReadSecret(folder.Path(), "bot"), "");
    WriteSecret(folder.Path(), "bot", "pw");
    WriteSecret(folder.Path(), "bot", "");
    EXPECT_FALSE(std::filesystem::exists(Path()));
    EXPECT_EQ(ReadSecret(folder.Path(), "bot"), "");
}

TEST_F(SecretFileTest, a_file_others_can_read_or_write_is_refused_with_the_fix) {
    // One read or write bit for group or others is enough: 0640 adds just group read, 0602 just
    // write for others. Write access counts because it would let another user choose the password.
    for (mode_t mode : {0644, 0640, 0604, 0620, 0602}) {
        SCOPED_TRACE(mode);
        WriteBytes(Path(), "pw\n");
        ::chmod(Path().c_str(), mode);
        EXPECT_ERROR_MSG(ReadSecret(folder.Path(), "bot"),
                         "The password file " + Path() +
                             " can be read by other users, so it is not used. Make it private "
                             "with: chmod 600 " +
                             Path());
    }
}

// Whoever can put a link in the profiles folder would otherwise choose which private file of the
// owner the robot sends to the server as its password.
TEST_F(SecretFileTest, a_link_in_place_of_the_file_is_refused_even_to_a_private_file) {
    // The target is private and readable by the owner, so it would pass the permission check. What
    // is refused is the link itself: ELOOP is the error open gives when told not to follow one.
    const std::string target = folder.Path() + "elsewhere";
    WriteBytes(target, "not a password\n");
    ::chmod(target.c_str(), 0600);
    std::filesystem::create_symlink(target, Path());
    EXPECT_ERROR_MSG(ReadSecret(folder.Path(), "bot"),
                     "Cannot read the password file " + Path() + ": " + std::strerror(ELOOP));
}

// CreateProfile makes a missing folder, WriteSecret does not. The message names the password file,
// not the temporary one.
TEST_F(SecretFileTest, a_missing_profiles_folder_is_reported_as_unable_to_write) {
    std::filesystem::remove_all(folder / "PROFILES");
    EXPECT_ERROR_MSG(WriteSecret(folder.Path(), "bot", "pw"), "Unable to write to " + Path());
}

TEST_F(SecretFileTest, reading_through_failing_calls_raises_the_reason_and_closes_the_file) {
    struct Case {
        const char* name;
        // A pointer to member that picks which kind of call the row disturbs, so one loop body
        // serves all rows.
        std::deque<int> ScriptedFiles::*calls;
        // One entry per call, in order: an error number makes that call fail, 0 lets it through.
        std::deque<int> answers;
        std::string error;  // empty: the password is read
    };
    const std::string cannotRead = "Cannot read the password file " + Path() + ": ";
    // In the first row the first read is interrupted, its repeat delivers the data, and the read
    // that looks for the end is interrupted and repeated too. An error from open carries the
    // "Cannot read" prefix with the path; errors from fstat and read give the bare reason.
    const Case cases[] = {
        {"interrupted reads", &ScriptedFiles::readErrors, {EINTR, 0, EINTR}, ""},
        {"the open is refused", &ScriptedFiles::openErrors, {EACCES}, cannotRead + "Access denied"},
        {"too many open files",
         &ScriptedFiles::openErrors,
         {EMFILE},
         cannotRead + std::strerror(EMFILE)},
        {"a link in the file's place",
         &ScriptedFiles::openErrors,
         {ELOOP},
         cannotRead + std::strerror(ELOOP)},
        {"the permissions cannot be told", &ScriptedFiles::fstatErrors, {EIO}, std::strerror(EIO)},
        {"a failing read", &ScriptedFiles::readErrors, {EIO}, std::strerror(EIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path(), "pw\n");
        ::chmod(Path().c_str(), 0600);
        ScriptedFiles files;
        // Parsed as files.*(c.calls), since the plain dot binds tighter than the pointer-to-member
        // operator.
        files.*c.calls = c.answers;
        try {
            EXPECT_EQ(ReadSecret(folder.Path(), "bot", files.Calls()), "pw");
            // Reached when nothing was thrown, so a row that expects an error fails here. A row
            // that expects none but throws fails in the handler, where the message is compared
            // with the empty text.
            EXPECT_EQ(c.error, "") << "no error";
        } catch (const platform::Error& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        EXPECT_TRUE(files.AllUsed());
        // When fstat or read fails the file is already open, so the error path has to close it as
        // well.
        EXPECT_TRUE(files.openDescriptors.empty());
        EXPECT_EQ(files.strayCloses, 0);
    }
}

// The old file survives a failure because it is not touched before the rename: a full disk hits
// the temporary file, and a failed rename leaves the old name in place. An interrupted write is
// repeated and succeeds.
TEST_F(SecretFileTest, writing_through_failing_calls_is_unable_to_write_and_keeps_the_old_file) {
    struct Case {
        const char* name;
        bool fileBefore;
        const char* password;
        std::deque<int> ScriptedFiles::*calls;
        std::deque<int> answers;
        bool fails;
        const char* after;  // nullptr: no file
    };
    // In the row where the temporary file cannot be made, the 0 lets a first open through and
    // EACCES hits the second. An empty password leads to unlink instead of a write; a file that is
    // already gone counts as success there, any other refusal as a failure.
    const Case cases[] = {
        {"an interrupted write", true, "new", &ScriptedFiles::writeErrors, {EINTR}, false, "new\n"},
        {"the disk is full", true, "new", &ScriptedFiles::writeErrors, {ENOSPC}, true, "old\n"},
        {"the rename fails", true, "new", &ScriptedFiles::renameErrors, {EBUSY}, true, "old\n"},
        {"the temporary file cannot be made",
         true,
         "new",
         &ScriptedFiles::openErrors,
         {0, EACCES},
         true,
         "old\n"},
        {"removing a file that is not there",
         false,
         "",
         &ScriptedFiles::unlinkErrors,
         {0},
         false,
         nullptr},
        {"removing is refused", true, "", &ScriptedFiles::unlinkErrors, {EACCES}, true, "old\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the file left by the row before; a missing one is no error.
        std::filesystem::remove(Path());
        if (c.fileBefore) {
            WriteBytes(Path(), "old\n");
            ::chmod(Path().c_str(), 0600);
        }
        ScriptedFiles files;
        files.*c.calls = c.answers;
        if (c.fails) {
            // Whichever step fails, the message is the same and gives no reason, in contrast to
            // reading.
            EXPECT_ERROR_MSG(WriteSecret(folder.Path(), "bot", c.password, files.Calls()),
                             "Unable to write to " + Path());
        } else {
            EXPECT_NO_THROW(WriteSecret(folder.Path(), "bot", c.password, files.Calls()));
        }
        EXPECT_EQ(std::filesystem::exists(Path()), c.after != nullptr);
        if (c.after != nullptr) {
            EXPECT_EQ(ReadBytes(Path()), c.after);
            EXPECT_EQ(Mode(), 0600u);
        }
        // Counts the entries in PROFILES: one when the password file should be there, none
        // otherwise. A temporary file left after the failed write or rename would make it two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "PROFILES"),
                                std::filesystem::directory_iterator()),
                  c.after != nullptr ? 1 : 0)
            << "a temporary file was left";
        EXPECT_TRUE(files.AllUsed());
        EXPECT_TRUE(files.openDescriptors.empty());
    }
}

}  // namespace
