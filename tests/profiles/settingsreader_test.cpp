// The settings of the loaded profile: read from the file that the base folder and the profile
// name name at the moment of each read, so a value saved in between and another profile loaded in
// between both count from the next read.
#include "profiles/settingsreader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "profiles/profilefile.h"
#include "tests/support/tempfolder.h"

namespace {

using profiles::Profile;
using profiles::Setting;

TEST(LoadedProfile, reads_the_file_of_the_profile_loaded_at_each_read) {
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder / "PROFILES");
    const std::string baseDir = folder.Path();
    std::string loaded;  // no profile loaded yet
    const profiles::LoadedProfile settings(baseDir, loaded);
    Profile(baseDir, "alpha").Write(Setting::NickName, "alpha7");
    Profile(baseDir, "beta").Write(Setting::NickName, "beta7");
    Profile(baseDir, "beta").Write(Setting::TLS, "TRUE");
    Profile(baseDir, "beta").Write(Setting::Port, "6697");

    EXPECT_EQ(settings.Read(Setting::NickName), "Parlomat");  // no file: the default
    loaded = "alpha";
    EXPECT_EQ(settings.Read(Setting::NickName), "alpha7");
    EXPECT_FALSE(settings.ReadSwitch(Setting::TLS));
    EXPECT_EQ(settings.ReadWholeNumber(Setting::Port), 6667);
    // The options dialog saves a new value between two reads.
    Profile(baseDir, "alpha").Write(Setting::NickName, "renamed");
    EXPECT_EQ(settings.Read(Setting::NickName), "renamed");
    // The profile dialog loads another profile.
    loaded = "beta";
    EXPECT_EQ(settings.Read(Setting::NickName), "beta7");
    EXPECT_TRUE(settings.ReadSwitch(Setting::TLS));
    EXPECT_EQ(settings.ReadWholeNumber(Setting::Port), 6697);
}

// One step of the robot reads its settings as they were at its start: the file is looked at once
// for all of its reads, and the next step looks again.
TEST(LoadedProfile, while_held_reads_the_file_once_and_after_the_hold_looks_again) {
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder / "PROFILES");
    const std::string baseDir = folder.Path();
    std::string loaded = "alpha";
    const profiles::LoadedProfile settings(baseDir, loaded);
    Profile(baseDir, "alpha").Write(Setting::NickName, "alpha7");
    Profile(baseDir, "beta").Write(Setting::NickName, "beta7");
    {
        const profiles::HeldSettings held(settings);
        EXPECT_EQ(settings.Read(Setting::NickName), "alpha7");
        // Saved during the step: the step goes on with what it read; a nested hold too.
        Profile(baseDir, "alpha").Write(Setting::NickName, "renamed");
        Profile(baseDir, "alpha").Write(Setting::CharTime, "50");
        {
            const profiles::HeldSettings nested(settings);
            EXPECT_EQ(settings.Read(Setting::NickName), "alpha7");
        }
        EXPECT_EQ(settings.Read(Setting::NickName), "alpha7");
        EXPECT_EQ(settings.ReadWholeNumber(Setting::CharTime), 300) << "the default, as read";
        // Another profile loaded meanwhile is another file: read at once.
        loaded = "beta";
        EXPECT_EQ(settings.Read(Setting::NickName), "beta7");
        loaded = "alpha";
        EXPECT_EQ(settings.Read(Setting::NickName), "renamed");
    }
    Profile(baseDir, "alpha").Write(Setting::NickName, "third");
    EXPECT_EQ(settings.Read(Setting::NickName), "third");
    EXPECT_EQ(settings.ReadWholeNumber(Setting::CharTime), 50);
}

}  // namespace
