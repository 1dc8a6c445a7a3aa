// The clock-seeded random source.
#include "platform/randomsource.h"

#include <chrono>

namespace platform {

void ClockRandom::Seed() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    SeedWith(static_cast<std::uint32_t>(ticks));
}

// A 64-bit mixing step over a counter: every seed gives a well spread sequence at once, which a
// generator with a large state would need a long warm-up for.
std::uint64_t ClockRandom::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int ClockRandom::DrawIndex(int n) {
    if (n <= 0)
        return 0;
    // Rejecting the top incomplete block keeps every index equally likely.
    const std::uint64_t range = static_cast<std::uint64_t>(n);
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t value;
    do
        value = Next();
    while (value >= limit);
    return static_cast<int>(value % range);
}

}  // namespace platform
