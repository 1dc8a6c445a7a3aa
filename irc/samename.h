// The one comparison of nicks and channel names: equal without regard to letter case, where the
// letters are those of Windows-1252 (ASCII A-Z, the accented capitals and the four capitals
// outside the Latin-1 block). Table lookups run it on every hit, so it is inline, allocates
// nothing and folds through a 256-byte table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace irc {

namespace samename_detail {

constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = static_cast<unsigned char>(c + 0x20);
    // The accented capitals; 0xD7 is the multiplication sign, which has no small form.
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7)
            table[c] = static_cast<unsigned char>(c + 0x20);
    }
    table[0x8A] = 0x9A;  // S caron
    table[0x8C] = 0x9C;  // OE ligature
    table[0x8E] = 0x9E;  // Z caron
    table[0x9F] = 0xFF;  // Y diaeresis
    return table;
}

inline constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

}  // namespace samename_detail

inline bool SameNameCp1252(std::string_view a, std::string_view b) {
    // Folding maps one byte to one byte, so names of different length never compare equal.
    if (a.size() != b.size())
        return false;
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (pa[i] != pb[i] && samename_detail::kFold[pa[i]] != samename_detail::kFold[pb[i]]) {
            return false;
        }
    }
    return true;
}

// The key of a name in the tables' hash index: a hash of its folded bytes. Names that
// SameNameCp1252 finds equal have equal keys, so a lookup runs SameNameCp1252 only where the keys
// agree.
inline std::uint32_t NameKey(std::string_view name) {
    std::uint32_t key = 2166136261u;
    for (const char c : name) {
        key ^= samename_detail::kFold[static_cast<unsigned char>(c)];
        key *= 16777619u;
    }
    return key;
}

// The name in its folded form, for a map keyed by names that SameNameCp1252 finds equal.
inline std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(samename_detail::kFold[static_cast<unsigned char>(c)]);
    return folded;
}

}  // namespace irc
