// The receive buffer's line rules: line ends, the CR before the LF, and the length limit.
#include "irc/linebuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"

namespace {

using irc::LineBuffer;
using irc::LineLimits;

// Feeds the pieces in order and takes every complete line after each piece.
std::vector<std::string> LinesOf(const std::vector<std::string>& pieces,
                                 const LineLimits& limits = {}) {
    // One buffer serves all pieces, so the unfinished tail of one piece is completed by the next.
    LineBuffer buffer;
    std::vector<std::string> lines;
    std::string line;
    for (const auto& piece : pieces) {
        buffer.Append(piece);
        // One piece may hold several lines, so the buffer is drained until TakeLine returns false.
        // An unfinished rest stays inside and does not appear in the result.
        while (buffer.TakeLine(line, limits))
            lines.push_back(line);
    }
    return lines;
}

// Each case feeds its pieces through LinesOf. In {"abc\r", "\n"} the first piece yields nothing,
// and the CR is removed only once the LF has arrived.
TEST(LineBuffer, lines_end_at_lf_and_lose_one_cr_before_it) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
    };
    // The case with a NUL passes explicit lengths, because a std::string built from a plain
    // literal would stop at the first NUL.
    const Case cases[] = {
        {"empty input", {""}, {}},
        {"lf alone", {"PING :a\n"}, {"PING :a"}},
        {"cr lf", {"PING :a\r\n"}, {"PING :a"}},
        {"cr in the middle stays", {"a\rb\r\n"}, {"a\rb"}},
        {"only one cr is removed", {"a\r\r\n"}, {"a\r"}},
        {"blanks at either end stay", {"  a b  \r\n"}, {"  a b  "}},
        {"empty line", {"\r\n", "\n"}, {"", ""}},
        {"two lines in one piece", {"one\r\ntwo\n"}, {"one", "two"}},
        {"a line over three pieces", {"PRIV", "MSG x :", "hi\r\n"}, {"PRIVMSG x :hi"}},
        {"cr and lf in different pieces", {"abc\r", "\n"}, {"abc"}},
        {"a piece without lf waits", {"no end yet"}, {}},
        {"nul bytes are kept", {std::string("a\0b\n", 4)}, {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinesOf(c.pieces), c.lines);
    }
}

// A CR counts towards the limit although it is removed from the line: 16383 characters and a CR
// make 16384 and pass, 16384 and a CR make 16385 and fail. Without an LF the buffered length is
// measured, so an endless line fails before its end comes.
TEST(LineBuffer, the_limit_counts_the_characters_before_the_lf) {
    struct Case {
        const char* name;
        std::string data;
        bool fails;
    };
    const Case cases[] = {
        {"16384 before lf", std::string(16384, 'x') + "\n", false},
        {"16383 and cr before lf", std::string(16383, 'x') + "\r\n", false},
        {"16385 before lf", std::string(16385, 'x') + "\n", true},
        {"16384 and cr before lf", std::string(16384, 'x') + "\r\n", true},
        {"16384 buffered without lf", std::string(16384, 'x'), false},
        {"16385 buffered without lf", std::string(16385, 'x'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineBuffer buffer;
        buffer.Append(c.data);
        std::string line;
        if (c.fails) {
            // Caught by hand instead of with EXPECT_THROW, because the message text is checked
            // too.
            try {
                buffer.TakeLine(line, LineLimits{});
                // Reached only when nothing was thrown.
                ADD_FAILURE() << "no error";
            } catch (const platform::Error& error) {
                EXPECT_STREQ(error.what(), "Max line length exceeded.");
            }
        } else {
            // Only the absence of an error matters here; the case without an LF yields no line
            // yet.
            EXPECT_NO_THROW(buffer.TakeLine(line, LineLimits{}));
        }
    }
}

// The buffer holds more than 20000 characters at the first call, which still succeeds: the limit
// applies to the line being taken, not to all that is waiting.
TEST(LineBuffer, a_long_line_after_short_ones_fails_only_when_reached) {
    LineBuffer buffer;
    buffer.Append("short\r\n" + std::string(20000, 'y') + "\n");
    std::string line;
    ASSERT_TRUE(buffer.TakeLine(line, LineLimits{}));
    EXPECT_EQ(line, "short");
    EXPECT_THROW(buffer.TakeLine(line, LineLimits{}), platform::Error);
}

TEST(LineBuffer, split_mode_cuts_long_lines_into_pieces_of_the_limit) {
    // The limit is 4 characters, and maSplit makes a longer line come out in parts instead of
    // raising an error.
    const LineLimits limits{4, irc::maSplit};
    // Ten letters give 4 + 4 + 2; the LF ends the last part, and "xy" begins afresh.
    EXPECT_EQ(LinesOf({"abcdefghij\nxy\n"}, limits),
              (std::vector<std::string>{"abcd", "efgh", "ij", "xy"}));
    // Without an LF a full part is handed out at once, while "ef" keeps waiting for more.
    EXPECT_EQ(LinesOf({"abcdef"}, limits), (std::vector<std::string>{"abcd"}));
}

TEST(LineBuffer, many_lines_in_one_big_piece_come_out_whole_and_in_order) {
    std::string data;
    for (int i = 0; i < 5000; ++i)
        data += ":srv 372 n :line " + std::to_string(i) + "\r\n";
    LineBuffer buffer;
    // Fed in pieces that cut lines anywhere, as a socket does.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t at = 0; at < data.size(); at += 32768) {
        buffer.Append(std::string_view(data).substr(at, 32768));
        while (buffer.TakeLine(line, LineLimits{}))
            lines.push_back(line);
    }
    // An assertion that stops the test, since the element accesses below need the full count.
    ASSERT_EQ(lines.size(), 5000u);
    EXPECT_EQ(lines.front(), ":srv 372 n :line 0");
    EXPECT_EQ(lines[2500], ":srv 372 n :line 2500");
    EXPECT_EQ(lines.back(), ":srv 372 n :line 4999");
    // Nothing may be left over, not even the last line end.
    EXPECT_TRUE(buffer.Empty());
}

}  // namespace
