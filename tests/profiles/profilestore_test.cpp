// The profile folder: which names stay plain files in it, what a listing shows, and what creating
// and deleting a profile do to the files, all without the dialog.
#include "profiles/profilestore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scriptedfiles.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;
using Names = std::vector<std::string>;

// The rows that every function taking a name must refuse before it touches a file.
struct RefusedName {
    const char* name;
    // A std::string and not a C string, because two of the rows carry a NUL byte.
    std::string profile;
};
// The rows with a NUL state their length. Built from the bare literal, "a\0b" would stop at the
// NUL and become "a", a name that is accepted. In a path handed to the system a NUL would likewise
// cut off the rest, the ".ini" included.
const RefusedName kRefusedNames[] = {
    {"parent folder", "../evil"},
    {"absolute path", "/tmp/evil"},
    {"a folder inside", "a/b"},
    {"the separator alone", "/"},
    {"dot", "."},
    {"dot dot", ".."},
    {"NUL inside", std::string("a\0b", 3)},
    {"NUL alone", std::string(1, '\0')},
};

// Unlike a fixture that prepares the PROFILES folder, this one starts without it, since several
// tests are about what happens when it is missing. A test that needs the folder calls MakeProfiles
// or creates it itself.
class ProfileStoreTest : public testing::Test {
  protected:
    std::string Base() const { return folder.Path(); }
    std::string ProfileFile(const std::string& name) const {
        return folder / ("PROFILES/" + name + ".ini");
    }
    void MakeProfiles(std::initializer_list<const char*> names) {
        // Accepts a folder that is already there and keeps its files, so profiles can be added
        // after CreateProfile has made the folder.
        std::filesystem::create_directories(folder / "PROFILES");
        for (const char* name : names) {
            // The files get some content so that one cut to nothing can be told from one left
            // alone.
            WriteBytes(ProfileFile(name), "[IRC]\r\nNickName=x\r\n");
        }
    }
    // Looks at the folder directly, with full file names and entries that are no profiles, so that
    // results can be checked without relying on ListProfiles. The folder must exist, or the
    // iterator throws. Sorting is needed because directory order is unspecified.
    Names ProfileFolderEntries() const {
        Names names;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "PROFILES")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
};

// Just the exact names "." and ".." are refused for their dots; "..." and "..bot.." are ordinary
// file names. A backslash is accepted because it separates nothing in a POSIX path.
TEST(CheckProfileName, refuses_names_that_would_leave_the_folder_and_takes_every_other) {
    struct Case {
        const char* name;
        std::string profile;
    };
    const Case accepted[] = {
        // The dialog's buttons and the command line refuse an empty name before it comes here.
        {"empty", ""},
        {"blank", " "},
        {"blanks around", "  bot  "},
        {"plain", "Parlomat"},
        {"blank inside", "my bot"},
        {"hidden", ".hidden"},
        {"three dots", "..."},
        {"dots around a word", "..bot.."},
        {"backslash", "a\\b"},
        {"Windows-1252 letters", "\xE9t\xE9"},
        {"control byte", "a\tb"},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.name);
        EXPECT_NO_THROW(profiles::CheckProfileName(c.profile));
    }
    for (const RefusedName& c : kRefusedNames) {
        SCOPED_TRACE(c.name);
        EXPECT_ERROR_MSG(profiles::CheckProfileName(c.profile), "Invalid filename");
    }
}

// The ending must be ".ini" in small letters at the very end, which leaves out upper.INI and
// bot.ini.bak. The file ".ini" is listed as the empty name, and the folder dir.ini is listed too,
// although ProfileExists denies it. Order goes by unsigned bytes: "." (0x2E), "B" (0x42), "a"
// (0x61), and 0xE9 last; compared as signed characters, 0xE9 would come first.
TEST_F(ProfileStoreTest, lists_every_ini_entry_without_its_ending_in_byte_order) {
    MakeProfiles({"c", "B", "a", ".hidden", "\xE9t\xE9", ""});
    std::filesystem::create_directories(folder / "PROFILES/dir.ini");
    WriteBytes(folder / "PROFILES/notes.txt", "");
    WriteBytes(folder / "PROFILES/upper.INI", "");
    WriteBytes(folder / "PROFILES/bot.ini.bak", "");
    WriteBytes(folder / "outside.ini", "");
    EXPECT_EQ(profiles::ListProfiles(Base()),
              (Names{"", ".hidden", "B", "a", "c", "dir", "\xE9t\xE9"}));
}

TEST_F(ProfileStoreTest, lists_nothing_without_a_profile_folder) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything and are handed the
        // folder as an argument.
        void (*make)(const TempFolder& folder);
    };
    const Case cases[] = {
        {"no folder", [](const TempFolder&) {}},
        {"an empty folder",
         [](const TempFolder& folder) { std::filesystem::create_directory(folder / "PROFILES"); }},
        {"a file in the folder's place",
         [](const TempFolder& folder) { WriteBytes(folder / "PROFILES", "x.ini\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before left, be it nothing, a folder or a file. Without this the
        // folder from the second row would stand where the third row writes its file.
        std::filesystem::remove_all(folder / "PROFILES");
        c.make(folder);
        EXPECT_EQ(profiles::ListProfiles(Base()), Names{});
    }
    EXPECT_EQ(profiles::ListProfiles(folder / "missing/"), Names{});
}

TEST_F(ProfileStoreTest, create_makes_folder_and_empty_file_or_cuts_an_existing_one_to_nothing) {
    // No PROFILES folder exists at this point, so the call has to make the folder before the file.
    profiles::CreateProfile(Base(), "bot");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "PROFILES"));
    EXPECT_TRUE(std::filesystem::is_regular_file(ProfileFile("bot")));
    EXPECT_EQ(ReadBytes(ProfileFile("bot")), "");

    MakeProfiles({"old", "other"});
    // "old" goes in with 19 bytes and comes out empty, without an error. A caller who wants to
    // keep an existing profile has to ask ProfileExists first.
    profiles::CreateProfile(Base(), "old");
    EXPECT_EQ(ReadBytes(ProfileFile("old")), "");
    EXPECT_EQ(ReadBytes(ProfileFile("other")), "[IRC]\r\nNickName=x\r\n");
    EXPECT_EQ(ProfileFolderEntries(), (Names{"bot.ini", "old.ini", "other.ini"}));
    EXPECT_EQ(profiles::ListProfiles(Base()), (Names{"bot", "old", "other"}));
}

TEST_F(ProfileStoreTest, make_profile_folder_keeps_what_is_there_and_reports_what_fails) {
    MakeProfiles({"kept"});
    profiles::MakeProfileFolder(Base());
    EXPECT_EQ(ProfileFolderEntries(), Names{"kept.ini"});

    // Whatever stands in the folder's place, the file written into it meets the error.
    const TempFolder other;
    WriteBytes(other / "PROFILES", "");
    EXPECT_NO_THROW(profiles::MakeProfileFolder(other.Path()));
    // One folder level is made and no more: a missing base folder is an error and is not created
    // along the way.
    EXPECT_ERROR_MSG(profiles::MakeProfileFolder(other / "missing/"), "File not found");
}

// The errors come from different steps. With the base missing, making the folder fails. With a
// file in its place that step passes, and opening PROFILES/bot.ini then meets "Not a directory".
// The 300-letter name passes the name check, as length is left to the file system, whose usual
// limit is 255 bytes.
TEST_F(ProfileStoreTest, a_failed_create_raises_the_reason_and_leaves_no_profile) {
    struct Case {
        const char* name;
        std::string baseDir;
        std::string profile;
        const char* error;
    };
    const TempFolder fileInPlace;
    WriteBytes(fileInPlace / "PROFILES", "");
    const Case cases[] = {
        {"the base folder is missing", folder / "missing/", "bot", "File not found"},
        {"a file where the folder belongs", fileInPlace.Path(), "bot", "Not a directory"},
        {"a name too long for the file system", folder.Path(), std::string(300, 'x'),
         "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ERROR_MSG(profiles::CreateProfile(c.baseDir, c.profile), c.error);
    }
    EXPECT_FALSE(FileExists(folder / "missing"));
    EXPECT_EQ(ReadBytes(fileInPlace / "PROFILES"), "");
    EXPECT_EQ(profiles::ListProfiles(Base()), Names{});
}

// The "BOT" row needs a file system that tells capitals from small letters.
TEST_F(ProfileStoreTest, exists_for_anything_but_a_folder_in_the_files_place) {
    MakeProfiles({"bot"});
    std::filesystem::create_directories(folder / "PROFILES/dir.ini");
    struct Case {
        const char* name;
        const char* profile;
        bool exists;
    };
    const Case cases[] = {
        {"a profile file", "bot", true},
        {"no file", "ghost", false},
        {"a folder of that name", "dir", false},
        {"another case", "BOT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profiles::ProfileExists(Base(), c.profile), c.exists);
    }
    EXPECT_FALSE(profiles::ProfileExists(folder / "missing/", "bot"));
}

// Deleting a missing file, a folder or something under a missing base fails silently. A caller who
// must know the outcome has to list the profiles or ask ProfileExists afterwards.
TEST_F(ProfileStoreTest, delete_removes_only_that_file_and_is_silent_when_nothing_goes) {
    MakeProfiles({"a", "b"});
    std::filesystem::create_directories(folder / "PROFILES/dir.ini");
    profiles::DeleteProfile(Base(), "a");
    EXPECT_EQ(ProfileFolderEntries(), (Names{"b.ini", "dir.ini"}));

    // The listing afterwards shows what is left; the deletion itself reports nothing.
    EXPECT_NO_THROW(profiles::DeleteProfile(Base(), "ghost"));
    EXPECT_NO_THROW(profiles::DeleteProfile(Base(), "dir"));
    EXPECT_NO_THROW(profiles::DeleteProfile(folder / "missing/", "b"));
    EXPECT_EQ(profiles::ListProfiles(Base()), (Names{"b", "dir"}));
}

TEST_F(ProfileStoreTest, a_refused_name_raises_before_any_file_is_touched) {
    // Files a path-like name would reach if it were used as it stands.
    WriteBytes(folder / "evil.ini", "[IRC]\r\n");
    MakeProfiles({"kept"});
    std::filesystem::create_directories(folder / "PROFILES/a");
    WriteBytes(folder / "PROFILES/a/b.ini", "[IRC]\r\n");
    // Used as it stands, "../evil" would lead from PROFILES to evil.ini in the base folder, where
    // a create would empty the file and a delete would remove it. ProfileExists raises as well
    // instead of answering false.
    for (const RefusedName& c : kRefusedNames) {
        SCOPED_TRACE(c.name);
        EXPECT_ERROR_MSG(profiles::CreateProfile(Base(), c.profile), "Invalid filename");
        EXPECT_ERROR_MSG(profiles::ProfileExists(Base(), c.profile), "Invalid filename");
        EXPECT_ERROR_MSG(profiles::DeleteProfile(Base(), c.profile), "Invalid filename");
    }
    EXPECT_EQ(ReadBytes(folder / "evil.ini"), "[IRC]\r\n");
    EXPECT_EQ(ReadBytes(folder / "PROFILES/a/b.ini"), "[IRC]\r\n");
    EXPECT_EQ(ReadBytes(ProfileFile("kept")), "[IRC]\r\nNickName=x\r\n");
    EXPECT_EQ(ProfileFolderEntries(), (Names{"a", "kept.ini"}));
    // A refused create does not make the folder either.
    const TempFolder empty;
    // The name has to be checked before the folder is made, or an empty PROFILES would be left
    // behind.
    EXPECT_ERROR_MSG(profiles::CreateProfile(empty.Path(), ".."), "Invalid filename");
    EXPECT_EQ(empty.Entries(), Names{});
}

}  // namespace

// Each list holds error numbers that the matching calls meet in turn; once a list is used up,
// calls reach the real files again. The fixture lives in the unnamed namespace above, whose names
// remain visible here.
TEST_F(ProfileStoreTest, failing_system_calls_are_reported_or_ignored_as_each_step_promises) {
    MakeProfiles({"kept"});
    testsupport::ScriptedFiles files;

    // The folder cannot be read: the list is empty, as for a missing folder.
    files.listErrors = {EACCES};
    EXPECT_EQ(profiles::ListProfiles(Base(), files.Calls()), Names{});

    // A failed deletion says nothing; the file stays and the next listing shows it.
    files.unlinkErrors = {EACCES};
    EXPECT_NO_THROW(profiles::DeleteProfile(Base(), "kept", files.Calls()));
    // The scripted listing error was spent on the first listing, so this one shows the real
    // folder.
    EXPECT_EQ(profiles::ListProfiles(Base(), files.Calls()), Names{"kept"});

    // A profile folder that cannot be made, and a file that cannot be opened, raise the reason.
    const TempFolder fresh;
    files.mkdirErrors = {EACCES};
    EXPECT_ERROR_MSG(profiles::CreateProfile(fresh.Path(), "bot", files.Calls()), "Access denied");
    EXPECT_FALSE(FileExists(fresh / "PROFILES"));
    files.openErrors = {ENOSPC};
    // The folder exists and no mkdir error is left, so the call gets as far as opening the file
    // and fails there.
    EXPECT_ERROR_MSG(profiles::CreateProfile(Base(), "bot", files.Calls()),
                     "No space left on device");
    EXPECT_EQ(profiles::ListProfiles(Base(), files.Calls()), Names{"kept"});
    // Every scripted error must have been met. Otherwise a function that skipped the call in
    // question could pass unnoticed.
    EXPECT_TRUE(files.AllUsed());
    EXPECT_TRUE(files.openDescriptors.empty());
}
