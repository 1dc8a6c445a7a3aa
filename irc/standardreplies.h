// The server's standard replies, "FAIL", "WARN" and "NOTE", as one line the operator can read:
//   FAIL PRIVMSG INVALID_UTF8 :Message rejected   ->   Server refused PRIVMSG (INVALID_UTF8):
//   Message rejected
// Pure: a parsed line in, the text out.
#pragma once

#include <optional>
#include <string>

#include "irc/parsedline.h"

namespace irc {

// The operator's line for a standard reply, or none for any other line (and for one too short to
// be a standard reply: command, code and description at the least).
std::optional<std::string> StandardReplyNote(const ParsedLine& line);

}  // namespace irc
