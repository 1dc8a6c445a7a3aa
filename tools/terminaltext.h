// Texts between the knowledge base (Windows-1252 bytes) and a UTF-8 terminal.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// Windows-1252 bytes as UTF-8, so that "m\xE4nnlich" shows as "männlich".
std::string ToTerminal(std::string_view cp1252);

// A line typed at a UTF-8 terminal as Windows-1252 bytes; characters outside Windows-1252 become
// '?'. A line that is not valid UTF-8 is taken as Windows-1252 already (a piped file of the
// knowledge base's own encoding). The robot reads each IRC line the same way.
std::string FromTerminal(std::string_view typed);

}  // namespace tools
