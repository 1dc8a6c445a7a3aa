// The chat console's terminal texts: typed lines are read the way the robot reads IRC lines,
// answers are shown as UTF-8.
#include "tools/terminaltext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Converts text both ways between the terminal and Windows-1252 and compares the exact bytes. A
// typed line is judged as a whole: if it is valid UTF-8 its characters are converted, otherwise
// its bytes stay as they are.
TEST(TerminalText, a_typed_line_is_read_as_the_robot_reads_an_irc_line) {
    struct Case {
        const char* name;
        std::string typed;
        std::string cp1252;
    };
    // One character outside Windows-1252 gives one question mark, however many bytes it has: the
    // four of the emoji become a single "?". Overlong forms and surrogates are not valid UTF-8, so
    // those lines pass unchanged.
    const Case cases[] = {
        {"empty", "", ""},
        {"blank", " ", " "},
        {"ASCII", "hello", "hello"},
        {"UTF-8 umlauts",
         "gr\xC3\xBC\xC3\x9F"
         "e",
         "gr\xFC\xDF"
         "e"},
        {"euro sign", "\xE2\x82\xAC", "\x80"},
        {"an emoji becomes one question mark", "hi \xF0\x9F\x98\x80", "hi ?"},
        {"Cyrillic becomes a question mark", "\xD0\x96", "?"},
        {"a byte order mark is a character outside Windows-1252", "\xEF\xBB\xBFhi", "?hi"},
        {"a piped Windows-1252 line stays",
         "gr\xFC\xDF"
         "e",
         "gr\xFC\xDF"
         "e"},
        {"an overlong form makes the line Windows-1252", "\xC0\xAF", "\xC0\xAF"},
        {"a surrogate makes the line Windows-1252", "\xED\xA0\x80", "\xED\xA0\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tools::FromTerminal(c.typed), c.cp1252);
    }
}

TEST(TerminalText, answers_are_shown_as_utf8) {
    struct Case {
        const char* name;
        std::string cp1252;
        std::string shown;
    };
    // Byte 80 is the euro sign and becomes three bytes. The unassigned 9D is not dropped but shown
    // as the code point of the same number, C2 9D.
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII", "I am 42.", "I am 42."},
        {"umlaut", "m\xE4nnlich", "m\xC3\xA4nnlich"},
        {"euro sign", "\x80", "\xE2\x82\xAC"},
        {"an unassigned byte", "\x9D", "\xC2\x9D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tools::ToTerminal(c.cp1252), c.shown);
    }
}

}  // namespace
