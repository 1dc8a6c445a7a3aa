// Byte and line plumbing shared by the test peers that speak over a socket: sending a whole
// buffer, and cutting complete lines off what has been received so far.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Sends every byte, retrying after signals; false on any other failure (a peer that has gone
// away gives no SIGPIPE).
bool SendAll(int fd, std::string_view bytes);

// Moves every complete line out of `partial` (LF and one CR before it removed) onto `lines`;
// an unfinished last line stays in `partial`. Returns how many lines were added.
std::size_t TakeLines(std::string& partial, std::vector<std::string>& lines);

}  // namespace testsupport
