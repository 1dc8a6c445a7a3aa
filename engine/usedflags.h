// The per-user topic flags: one flag per keyword group, numbered 1 to 1000. A set flag means the
// robot has already reacted to that topic for the user being answered. The caller fills them
// from the user's memory file before a reply and writes them back after it.
#pragma once

#include <array>

#include "engine/knowledgerules.h"

namespace engine {

class UsedFlags {
  public:
    static constexpr int kCount = kTableSize;

    // Groups are numbered 1 to 1000; any other number raises "List index out of bounds (n)".
    bool& operator[](int group) { return flags_[TableIndex(group)]; }
    bool operator[](int group) const { return flags_[TableIndex(group)]; }

    void Clear() { flags_.fill(false); }

    friend bool operator==(const UsedFlags&, const UsedFlags&) = default;

  private:
    std::array<bool, kCount> flags_{};
};

}  // namespace engine
