// How one reply came about, as "# " lines: the chat console's "--trace" output and the main
// window's conversation view show the same lines, worded in this one place.
#pragma once

#include <string>
#include <vector>

#include "engine/replyselection.h"

namespace app {

// The trace lines for message and what the reply gathered in trace, in Windows-1252 like both; "#
// read as: ..." follows the normalised message when short forms or repairs changed the words that
// were matched. A reply that failed part of the way leaves parts of the trace unfilled; only the
// steps that were reached are shown, so the lines end where the reply stopped.
std::vector<std::string> TraceLines(const std::string& message, const engine::ReplyTrace& trace);

}  // namespace app
