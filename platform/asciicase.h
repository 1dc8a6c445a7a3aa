// Comparison without regard to letter case where only the ASCII letters A to Z fold: the rule
// of INI section and key names and of protocol words (command words, server names). Nicks and
// channel names fold the Windows-1252 letters as well (irc/samename.h).
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

inline bool SameNameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const auto fold = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

}  // namespace platform
