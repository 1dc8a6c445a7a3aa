// A quick "certainly not" in front of a word set: most words of a message are in no pattern and
// no substitution, and telling so from a word's length and its first and last bytes costs a few
// operations instead of hashing the whole word.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

class WordSketch {
  public:
    void Add(std::string_view word) { bits_.set(Slot(word)); }
    // False only when no added word can equal word.
    bool MayHold(std::string_view word) const { return bits_.test(Slot(word)); }
    void Clear() { bits_.reset(); }

  private:
    static constexpr unsigned kSlotBits = 12;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    // The length and the first, second and last bytes, mixed so that similar words spread.
    static std::size_t Slot(std::string_view word) {
        if (word.empty())
            return 0;
        const auto byte = [&](std::size_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(word[i]));
        };
        const std::uint32_t key = static_cast<std::uint32_t>(word.size()) << 24 | byte(0) << 16 |
                                  byte(word.size() > 1 ? 1 : 0) << 8 | byte(word.size() - 1);
        return (key * 0x9E3779B1u) >> (32 - kSlotBits);
    }

    std::bitset<kSlots> bits_;
};

}  // namespace engine
