// The millisecond tick counter, taken from the monotonic clock so that changes of the wall clock
// never disturb a running wait.
#include "platform/tickcount.h"

#include <chrono>

namespace platform {

std::uint32_t SystemTickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Truncation to 32 bits is the counter's documented wrap.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

}  // namespace platform
