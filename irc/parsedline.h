// One received line as a value: the sender, the command word and the parameters. The split is
// pure (no client, no tables); the dispatcher, the numerics, CTCP, the mode strings and the login
// negotiation all read the line from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "irc/messagetags.h"

namespace irc {

// A line carries at most this many parameters; one with more is discarded whole.
inline constexpr std::size_t kMaxParams = 28;

struct ParsedLine {
    std::string prefix;   // the whole prefix without its ":"; empty when the line has none
    std::string nick;     // the prefix up to its first "!"; empty for a server or no prefix
    std::string address;  // the prefix after its first "!", or the whole prefix without one
    std::string command;  // a named command such as PRIVMSG, or a numeric such as 376
    std::string content;  // everything after the command word and its blank, unchanged
    std::vector<std::string> params;  // P1 first; the trailing one without its ":"
    bool discarded = false;           // more than kMaxParams parameters: nothing handles it
    MessageTags tags = {};  // the tags in front of the line, unescaped; none when it has none

    // Parameter n, counted from 1 as the protocol counts; empty where the line has none.
    const std::string& Param(int n) const {
        static const std::string kNone;
        return n >= 1 && static_cast<std::size_t>(n) <= params.size()
                   ? params[static_cast<std::size_t>(n - 1)]
                   : kNone;
    }
    // Parameter `from`, then every later parameter that is not empty, each after one blank: the
    // text of a mode change, whose doubled blanks leave empty parameters between the real ones.
    std::string JoinParams(int from) const;
    // The value of a numeric command, or none for a named (or unknown) one.
    std::optional<std::int32_t> Numeric() const;

    bool operator==(const ParsedLine&) const = default;
};

// Splits a received line (without its CR LF). Tags in front of it are taken off first and
// change nothing else: a tagged line splits exactly as the same line without its tags.
ParsedLine ParseLine(std::string_view text);
// The same split into an existing value, whose strings keep their capacity: every received line
// passes through here, and once the strings have grown this allocates nothing.
void ParseLineInto(std::string_view text, ParsedLine& line);

// For test failures: every field, so that both sides of a comparison show.
std::ostream& operator<<(std::ostream& out, const ParsedLine& line);

}  // namespace irc
