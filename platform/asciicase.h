// The one ASCII case fold: A to Z become a to z and every other byte stays as it is. It is the
// rule of INI section and key names, protocol words (command words, server names), setting names
// and words typed at the terminal, and of the knowledge files' patterns. Nicks and channel names
// fold the Windows-1252 letters as well (irc/samename.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = LowerAscii(c);
    return lowered;
}

// Equal after the fold.
inline bool SameNameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

}  // namespace platform
