// How long the robot waits before each try to get back onto the server: short at first, so that
// a restarted server has it back within seconds, then longer, so that a server that stays away
// is not hammered. A random shift spreads the tries of many robots that lost one server at once.
#pragma once

#include <cstdint>

#include "platform/randomsource.h"

namespace app {

inline constexpr std::int32_t kFirstReconnectWaitMs = 2'000;
inline constexpr std::int32_t kLongestReconnectWaitMs = 60'000;
// A connection that lasted this long was a good one: the next loss starts the waits afresh.
inline constexpr std::uint32_t kStableOnlineMs = 5 * 60'000;

// The wait before try number tryNumber (1, 2, ...) without the random shift: 2 s, 4 s, 8 s, ...
// doubling up to 60 s. Numbers below 1 count as 1.
std::int32_t NominalReconnectWaitMs(int tryNumber);

// The nominal wait shifted by up to a fifth of it either way, drawn from random; never longer
// than 60 s.
std::int32_t ReconnectWaitMs(int tryNumber, platform::RandomSource& random);

// The number of the first try after a loss, given the number the next try would have had and
// how long the connection had lasted.
int TryAfterLoss(int nextTry, std::uint32_t msOnline);

// The seconds shown for a wait with ms left: rounded up, so that "in 0 s" never shows while
// there is still a wait.
std::int32_t SecondsLeft(std::int32_t ms);

}  // namespace app
