// The chat console's "--trace" lines: how one reply came about, as "# " lines an author can read
// before the answer. Kept apart from the console so the wording can be checked without a session.
#pragma once

#include <string>
#include <vector>

#include "engine/replyselection.h"

namespace tools {

// The trace lines for message (Windows-1252) and what the reply gathered in trace, as UTF-8
// terminal text; "# read as: ..." follows the normalised message when short forms or repairs
// changed the words that were matched. A reply that failed part of the way leaves parts of the
// trace unfilled; only the steps that were reached are shown, so the lines end where the reply
// stopped.
std::vector<std::string> TraceLines(const std::string& message, const engine::ReplyTrace& trace);

}  // namespace tools
