// The password file: private from its creation, its first line is the password, and a file that
// others may read is refused with a way to fix it.
#include "profiles/secretfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/tempfolder.h"

namespace {

using profiles::ReadSecret;
using profiles::SecretPath;
using profiles::WriteSecret;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

class SecretFileTest : public testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directory(folder / "PROFILES"); }
    std::string Path() const { return SecretPath(folder.Path(), "bot"); }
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

TEST_F(SecretFileTest, a_rewrite_stays_private_even_over_a_file_that_was_not) {
    WriteBytes(Path(), "old\n");
    ::chmod(Path().c_str(), 0644);
    WriteSecret(folder.Path(), "bot", "new");
    EXPECT_EQ(Mode(), 0600u);
    EXPECT_EQ(ReadSecret(folder.Path(), "bot"), "new");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"PROFILES"});
}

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
        WriteBytes(Path(), c.bytes);
        ::chmod(Path().c_str(), 0600);
        EXPECT_EQ(ReadSecret(folder.Path(), "bot"), c.expected);
    }
}

TEST_F(SecretFileTest, no_file_means_no_password_and_an_empty_password_removes_the_file) {
    EXPECT_EQ(ReadSecret(folder.Path(), "bot"), "");
    WriteSecret(folder.Path(), "bot", "pw");
    WriteSecret(folder.Path(), "bot", "");
    EXPECT_FALSE(std::filesystem::exists(Path()));
    EXPECT_EQ(ReadSecret(folder.Path(), "bot"), "");
}

TEST_F(SecretFileTest, a_file_others_can_read_or_write_is_refused_with_the_fix) {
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

TEST_F(SecretFileTest, a_missing_profiles_folder_is_reported_as_unable_to_write) {
    std::filesystem::remove_all(folder / "PROFILES");
    EXPECT_ERROR_MSG(WriteSecret(folder.Path(), "bot", "pw"), "Unable to write to " + Path());
}

}  // namespace
