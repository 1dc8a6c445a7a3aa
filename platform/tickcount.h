// The millisecond tick counter: an unsigned 32-bit number that wraps to 0 after 2^32 ms.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

using TickSource = std::function<std::uint32_t()>;

std::uint32_t SystemTickCount();

}  // namespace platform
