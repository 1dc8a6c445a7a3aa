// What an unattended robot writes to its output and error streams.
#include "app/consolefrontend.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(ConsoleFrontEnd, memo_lines_go_out_with_the_time_and_errors_to_the_error_stream_in_utf8) {
    std::ostringstream out;
    std::ostringstream err;
    app::ConsoleFrontEnd console(out, err, [] { return std::string("14:05:09"); });
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* out;
        const char* err;
    };
    const Step steps[] = {
        {"a memo line", [&] { console.AppendMemoLine("bot7 :hello"); }, "[14:05:09] bot7 :hello\n",
         ""},
        {"a memo line in Windows-1252", [&] { console.AppendMemoLine("caf\xE9 \x80"); },
         "[14:05:09] caf\xC3\xA9 \xE2\x82\xAC\n", ""},
        {"an empty memo line", [&] { console.AppendMemoLine(""); }, "[14:05:09] \n", ""},
        {"clearing the memo shows nothing", [&] { console.ClearMemo(); }, "", ""},
        {"buttons show nothing", [&] { console.EnableConnectionButtons(true, false); }, "", ""},
        {"an error gets the box's full stop", [&] { console.ShowError("File not found"); }, "",
         "File not found.\n"},
        {"an error note", [&] { console.ShowErrorNote("*** Connecting to h port 1 failed"); }, "",
         "*** Connecting to h port 1 failed\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        out.str("");
        err.str("");
        step.act();
        EXPECT_EQ(out.str(), step.out);
        EXPECT_EQ(err.str(), step.err);
    }
}

}  // namespace
