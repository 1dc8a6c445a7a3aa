// What an unattended robot writes to its output and error streams.
#include "app/consolefrontend.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(ConsoleFrontEnd, memo_lines_go_out_with_the_time_and_errors_to_the_error_stream_in_utf8) {
    std::ostringstream out;
    std::ostringstream err;
    // The time comes from a function passed in, so a fixed one lets whole lines be compared.
    app::ConsoleFrontEnd console(out, err, [] { return std::string("14:05:09"); });
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* out;
        const char* err;
    };
    // Input bytes are taken as Windows-1252 and written as UTF-8: 0xE9 becomes C3 A9, and 0x80,
    // the euro sign, becomes E2 82 AC. ShowError adds a full stop, ShowErrorNote leaves its text
    // as given, and both end the line.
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
        // One console serves all steps, so both streams are emptied first. Each step states both
        // texts, which also catches output on the wrong stream.
        out.str("");
        err.str("");
        step.act();
        EXPECT_EQ(out.str(), step.out);
        EXPECT_EQ(err.str(), step.err);
    }
}

// Text from the network must not retitle, clear or ring the operator's terminal.
TEST(ShowControlBytes, shows_bytes_a_terminal_acts_on_as_hex_and_keeps_the_rest) {
    // Windows-1252 gives no sign to 0x81, 0x8D, 0x8F, 0x90 and 0x9D, so they show as hex, while
    // 0x80, 0x9B and 0xA0 pass. A backslash is not doubled, so a typed \x1B and a real ESC byte
    // come out alike.
    struct Case {
        const char* name;
        // A std::string and not a char pointer, because one row begins with NUL, where a C string
        // would end.
        std::string in;
        std::string out;
    } cases[] = {
        {"empty", "", ""},
        {"blank", " ", " "},
        {"plain text", "bot7 :hello there", "bot7 :hello there"},
        {"escape sequence that retitles",
         "a\x1B]0;owned\x07"
         "b",
         "a\\x1B]0;owned\\x07b"},
        {"clear screen", "\x1B[2J", "\\x1B[2J"},
        {"tab stays", "a\tb", "a\tb"},
        {"NUL, CR, LF and the last C0 byte", std::string("\0\r\n\x1F", 4), "\\x00\\x0D\\x0A\\x1F"},
        {"DEL", "x\x7F", "x\\x7F"},
        {"bytes standing for C1 controls", "\x81\x8D\x8F\x90\x9D", "\\x81\\x8D\\x8F\\x90\\x9D"},
        {"Windows-1252 letters and signs stay", "caf\xE9 \x80 \x9B \xA0", "caf\xE9 \x80 \x9B \xA0"},
        {"a backslash stays as it is", "\\x1B", "\\x1B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::ShowControlBytes(c.in), c.out);
    }
}

// Just the given text is turned into hex; the line feed and the full stop that the console adds
// stay real characters.
TEST(ConsoleFrontEnd, memo_lines_errors_and_notes_show_control_bytes_as_hex) {
    std::ostringstream out;
    std::ostringstream err;
    app::ConsoleFrontEnd console(out, err, [] { return std::string("14:05:09"); });
    console.AppendMemoLine("eve :\x1B[2J\x07hi");
    console.ShowErrorNote("*** \x1B]0;x\x07");
    console.ShowError("bad \x1B[H");
    EXPECT_EQ(out.str(), "[14:05:09] eve :\\x1B[2J\\x07hi\n");
    EXPECT_EQ(err.str(), "*** \\x1B]0;x\\x07\nbad \\x1B[H.\n");
}

}  // namespace
