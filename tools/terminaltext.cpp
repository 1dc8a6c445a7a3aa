// Terminal text conversion through the same conversion the robot applies to IRC lines, so that a
// line typed here reaches the reply engine exactly as the same line from an IRC user would.
#include "tools/terminaltext.h"

#include "platform/utf8.h"

namespace tools {

std::string ToTerminal(std::string_view cp1252) {
    return platform::Cp1252ToUtf8(cp1252);
}

std::string FromTerminal(std::string_view typed) {
    return platform::Utf8OrCp1252ToCp1252(typed);
}

}  // namespace tools
