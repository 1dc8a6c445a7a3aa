// The millisecond tick counter follows the clock and never runs backwards.
#include "platform/tickcount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(SystemTickCount, advances_by_the_milliseconds_that_pass) {
    const std::uint32_t start = platform::SystemTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Unsigned difference, as every user of the counter computes it, so a wrap between the two
    // readings does not matter.
    const std::uint32_t elapsed = platform::SystemTickCount() - start;
    EXPECT_GE(elapsed, 50u);
    EXPECT_LT(elapsed, 10000u);
}

}  // namespace
