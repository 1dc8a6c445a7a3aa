// The operator's ignores kept beside the profile: written and read back, a missing file is none,
// and lines that do not read as "SECONDS NICK" are skipped rather than taken for somebody.
#include "app/keptignores.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/tempfolder.h"

namespace {

TEST(KeptIgnores, written_and_read_back_beside_the_profile) {
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder / "PROFILES");
    const std::string path = app::KeptIgnoresPath(folder.Path(), "robbie");
    EXPECT_EQ(path, folder / "PROFILES/robbie.ignored");
    EXPECT_TRUE(app::ReadKeptIgnores(path).empty()) << "no file: nobody";

    const std::vector<app::KeptIgnore> kept = {{"ann", 1767225600}, {"[Bob]`^", 1767229200}};
    app::WriteKeptIgnores(path, kept);
    EXPECT_EQ(testsupport::ReadBytes(path), "1767225600 ann\r\n1767229200 [Bob]`^\r\n");
    EXPECT_EQ(app::ReadKeptIgnores(path), kept);
    app::WriteKeptIgnores(path, {});
    EXPECT_TRUE(app::ReadKeptIgnores(path).empty());
}

TEST(KeptIgnores, lines_that_do_not_read_are_skipped) {
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"empty", ""},
        {"space", " "},
        {"no nick", "1767225600"},
        {"no time", " ann"},
        {"time with letters", "17x7 ann"},
        {"nick missing after the blank", "1767225600 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const std::string path = folder / "robbie.ignored";
        testsupport::WriteBytes(path, std::string(c.line) + "\r\n1767225600 ann\r\n");
        EXPECT_EQ(app::ReadKeptIgnores(path), (std::vector<app::KeptIgnore>{{"ann", 1767225600}}));
    }
}

}  // namespace
