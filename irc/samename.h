// The one comparison of nicks and channel names: equal without regard to letter case, where the
// letters are those of Windows-1252 (ASCII A-Z, the accented capitals and the four capitals
// outside the Latin-1 block). Every table lookup runs it once per entry, so it is inline,
// allocates nothing and folds through a 256-byte table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

inline bool SameName(std::string_view a, std::string_view b) {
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

// A summary of a name for quick rejection in table scans: a hash of its folded bytes. Names that
// SameName finds equal have equal keys, so a scan compares keys (held next to each other in
// memory) and runs SameName only where the keys agree.
inline std::uint32_t NameKey(std::string_view name) {
    std::uint32_t key = 2166136261u;
    for (const char c : name) {
        key ^= samename_detail::kFold[static_cast<unsigned char>(c)];
        key *= 16777619u;
    }
    return key;
}

// The position of the first of keys[from..count) equal to key, or count. A table scan mostly
// rejects, so whole blocks of keys are rejected at once where the processor can compare them in
// one go.
inline std::size_t NextKey(const std::uint32_t* keys, std::size_t from, std::size_t count,
                           std::uint32_t key) {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(key));
    for (; i + 8 <= count; i += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i + 4));
        const __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi32(low, wanted), _mm_cmpeq_epi32(high, wanted));
        if (_mm_movemask_epi8(hits) != 0)
            break;
    }
#endif
    for (; i < count; ++i) {
        if (keys[i] == key)
            return i;
    }
    return count;
}

}  // namespace irc
