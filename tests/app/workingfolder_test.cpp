// Where an installed program works, and the first start in an empty data folder.
#include "app/workingfolder.h"

#include <gtest/gtest.h>

#include "tests/support/tempfolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

void WriteDefaults(const fs::path& share) {
    fs::create_directories(share);
    WriteBytes(share / "KeyWords.PM2", "3 = hello\r\n");
    WriteBytes(share / "Answers.PM2", "3 = hi\r\n");
    WriteBytes(share / "Reactions.PM2", "3 = 3\r\n");
}

TEST(InstalledDataDir, is_found_only_beside_the_bin_folder_the_program_lies_in) {
    testsupport::TempFolder root;
    const fs::path prefix = fs::path(root.Path()) / "usr";
    WriteDefaults(prefix / "share/parlom4t");
    fs::create_directories(prefix / "lib/share/parlom4t");  // a folder without knowledge base
    struct Case {
        const char* name;
        fs::path program;
        bool installed;
    };
    const Case cases[] = {
        {"in the prefix's bin", prefix / "bin/parlom4t", true},
        {"in a build folder", prefix / "build/parlom4t", false},
        {"in a bin without shared data", fs::path(root.Path()) / "bin/parlom4t", false},
        {"beside a share folder without the knowledge base", prefix / "lib/bin/parlom4t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = app::InstalledDataDir(c.program);
        EXPECT_EQ(found.has_value(), c.installed);
        if (c.installed && found) {
            EXPECT_EQ(*found, prefix / "share/parlom4t");
        }
    }
}

TEST(UserDataDir, follows_the_xdg_variable_and_falls_back_to_the_home_folder) {
    struct Case {
        const char* name;
        const char* xdg;
        const char* home;
        const char* folder;  // nullptr: an error
    };
    const Case cases[] = {
        {"xdg set", "/data", "/home/op", "/data/parlom4t"},
        {"xdg unset", nullptr, "/home/op", "/home/op/.local/share/parlom4t"},
        {"xdg empty", "", "/home/op", "/home/op/.local/share/parlom4t"},
        {"xdg relative is ignored", "data", "/home/op", "/home/op/.local/share/parlom4t"},
        {"neither", nullptr, nullptr, nullptr},
        {"home relative", nullptr, "op", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder == nullptr) {
            EXPECT_THROW(app::UserDataDir(c.xdg, c.home), std::exception);
        } else {
            EXPECT_EQ(app::UserDataDir(c.xdg, c.home), fs::path(c.folder));
        }
    }
}

TEST(PrepareWorkingFolder, copies_the_defaults_on_the_first_start_and_keeps_later_edits) {
    testsupport::TempFolder root;
    const fs::path share = fs::path(root.Path()) / "share";
    WriteDefaults(share);
    const fs::path folder = fs::path(root.Path()) / "data/parlom4t";

    app::PrepareWorkingFolder(folder, share);
    for (const char* name : {"KeyWords.PM2", "Answers.PM2", "Reactions.PM2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadBytes(folder / name), ReadBytes(share / name));
    }

    WriteBytes(folder / "Answers.PM2", "3 = edited by the operator\r\n");
    fs::remove(folder / "Reactions.PM2");
    WriteBytes(share / "KeyWords.PM2", "3 = a newer default\r\n");
    app::PrepareWorkingFolder(folder, share);
    EXPECT_EQ(ReadBytes(folder / "Answers.PM2"), "3 = edited by the operator\r\n");
    EXPECT_EQ(ReadBytes(folder / "KeyWords.PM2"), "3 = hello\r\n");
    EXPECT_EQ(ReadBytes(folder / "Reactions.PM2"), "3 = 3\r\n");  // a missing file comes back
}

TEST(PrepareWorkingFolder, copies_the_short_forms_and_examples_only_where_the_defaults_have_them) {
    testsupport::TempFolder root;
    const fs::path share = fs::path(root.Path()) / "share";
    WriteDefaults(share);
    const fs::path older = fs::path(root.Path()) / "older";
    app::PrepareWorkingFolder(older, share);
    EXPECT_FALSE(fs::exists(older / "Substitutions.PM2"));
    EXPECT_FALSE(fs::exists(older / "Examples.PM2"));

    WriteBytes(share / "Substitutions.PM2", "u = you\r\n");
    WriteBytes(share / "Examples.PM2", "3 hello\r\n");
    const fs::path folder = fs::path(root.Path()) / "data/parlom4t";
    app::PrepareWorkingFolder(folder, share);
    EXPECT_EQ(ReadBytes(folder / "Substitutions.PM2"), "u = you\r\n");
    // The checker's --examples reads them beside the knowledge base.
    EXPECT_EQ(ReadBytes(folder / "Examples.PM2"), "3 hello\r\n");
}

}  // namespace
