// The debug log's rotation: when it turns over, that one older file is kept, and that a limit of 0
// lets it grow.
#include "app/debuglog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/textfile.h"
#include "tests/support/tempfolder.h"

namespace {

// Pins down when the debug log turns over and what is on disk afterwards. DebugLogRotates is the
// bare decision, with sizes in bytes; AppendDebugLine takes its limit in KiB, writes a line and
// returns whether the log turned over for it. The tests of the latter read back the current log
// and the older copy.
TEST(DebugLogRotates, once_the_next_line_would_pass_the_limit) {
    struct Case {
        const char* name;
        std::uint64_t size;
        std::uint64_t line;
        std::uint64_t limit;
        bool rotates;
    };
    // A line costs its length plus two bytes: 1000 + 22 + 2 = 1024 still fits, 1000 + 23 + 2 =
    // 1025 does not. An empty log stays even when the line alone passes the limit, as there is
    // nothing to set aside.
    const Case cases[] = {
        {"empty log, long line", 0, 5000, 1024, false},
        {"no limit", 1u << 30, 10, 0, false},
        {"the line and its CR LF just fit", 1000, 22, 1024, false},
        {"one byte more", 1000, 23, 1024, true},
        {"already past the limit", 2048, 0, 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::DebugLogRotates(c.size, c.line, c.limit), c.rotates);
    }
}

TEST(AppendDebugLine, keeps_one_older_file_and_starts_afresh) {
    testsupport::TempFolder folder;
    const std::string line(400, 'x');  // 402 bytes with its line end: two fit into 1 KiB
    std::vector<bool> rotated;
    for (int n = 0; n < 7; ++n)
        rotated.push_back(app::AppendDebugLine(folder.Path(), line + std::to_string(n), 1));
    EXPECT_EQ(rotated, (std::vector<bool>{false, false, true, false, true, false, true}));
    const auto lines = platform::SplitTextLines(platform::ReadFileBytes(folder / "Debug.log"));
    EXPECT_EQ(lines, std::vector<std::string>{line + "6"});
    const auto old = platform::SplitTextLines(platform::ReadFileBytes(folder / "Debug.log.1"));
    EXPECT_EQ(old, (std::vector<std::string>{line + "4", line + "5"}));
    EXPECT_EQ(app::DebugLogRotatedLine(folder.Path(), 1),
              "*** " + folder / "Debug.log" + " passed 1 KiB: its lines so far are in " +
                  folder / "Debug.log.1" + ", a new one begins");
}

TEST(AppendDebugLine, without_a_limit_grows_on) {
    testsupport::TempFolder folder;
    for (int n = 0; n < 5; ++n)
        EXPECT_FALSE(app::AppendDebugLine(folder.Path(), std::string(600, 'y'), 0));
    EXPECT_EQ(platform::SplitTextLines(platform::ReadFileBytes(folder / "Debug.log")).size(), 5u);
    EXPECT_FALSE(testsupport::FileExists(folder / "Debug.log.1"));
}

}  // namespace
