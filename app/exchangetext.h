// A user's exchange as the operator reads it in the conversation view: each message and answer
// with its time, each answer with its topic and how it came about, waiting answers with the time
// they are due.
#pragma once

#include <string>
#include <vector>

#include "app/conversationlist.h"

namespace app {

// Windows-1252 lines, oldest first, after "Told: name = Sam, age = 19" when the user told facts:
//   "[12:01:02] <ann> hello"                      (a message; "(ignored: not answered)" after it)
//   "[12:01:02] answer, topic 3, waiting until 12:01:05: hi there"
//   "    # picked: group 3" ...                   (the trace lines, as the chat console's --trace)
// An answer is "sent at T", "waiting until T" or "not sent"; "no topic" when no pattern matched.
std::vector<std::string> ExchangeText(const UserConversation& user);

}  // namespace app
