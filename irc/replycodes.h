// Numeric replies that the robot acts on, by name. What the client itself does with each numeric
// is in its table in irc/numerics.cpp.
#pragma once

#include <cstdint>

namespace irc {

// The end of the message of the day: the server's greeting is over.
inline constexpr std::int32_t kRplEndOfMotd = 376;
// No message of the day: a server without one ends its greeting with this error instead.
inline constexpr std::int32_t kErrNoMotd = 422;

}  // namespace irc
