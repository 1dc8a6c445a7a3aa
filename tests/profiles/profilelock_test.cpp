// A profile held by one robot: the lock file beside the profile, the refusal's words, and the
// profile free again once its robot lets go.
#include "profiles/profilelock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/tempfolder.h"

namespace {

TEST(ProfileLock, a_second_robot_is_refused_with_the_profile_and_the_holder_named) {
    testsupport::TempFolder folder;
    EXPECT_FALSE(profiles::ProfileHolder(folder.Path(), "robbie"));
    {
        // The profile folder is made when it is missing.
        const platform::FileLock held = profiles::TakeProfile(folder.Path(), "robbie", 1234);
        EXPECT_TRUE(std::filesystem::exists(folder / "PROFILES/robbie.lock"));
        ASSERT_TRUE(profiles::ProfileHolder(folder.Path(), "robbie"));
        EXPECT_EQ(profiles::ProfileHolder(folder.Path(), "robbie")->pid, 1234);
        EXPECT_FALSE(profiles::ProfileHolder(folder.Path(), "other")) << "one lock per profile";
        try {
            profiles::TakeProfile(folder.Path(), "robbie", 99);
            ADD_FAILURE() << "the second robot was not refused";
        } catch (const profiles::ProfileInUse& error) {
            EXPECT_STREQ(error.what(), "Profile robbie is in use by process 1234");
        }
    }
    EXPECT_FALSE(profiles::ProfileHolder(folder.Path(), "robbie"));
    EXPECT_NO_THROW(profiles::TakeProfile(folder.Path(), "robbie", 99));
}

TEST(ProfileLock, a_holder_that_has_not_written_its_id_yet_is_another_process) {
    EXPECT_STREQ(profiles::ProfileInUse("robbie", 0).what(),
                 "Profile robbie is in use by another process");
}

TEST(ProfileLock, names_that_would_leave_the_profile_folder_are_refused) {
    testsupport::TempFolder folder;
    EXPECT_THROW(profiles::TakeProfile(folder.Path(), "../x", 1), platform::Error);
    EXPECT_THROW(profiles::ProfileHolder(folder.Path(), ".."), platform::Error);
}

}  // namespace
