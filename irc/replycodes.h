// Numeric replies that the robot acts on, by name. What the client itself does with each numeric
// is in its table in irc/numerics.cpp.
#pragma once

#include <cstdint>

namespace irc {

// The end of the message of the day: the server's greeting is over.
inline constexpr std::int32_t kRplEndOfMotd = 376;
// No message of the day: a server without one ends its greeting with this error instead.
inline constexpr std::int32_t kErrNoMotd = 422;

// The server's refusals of a JOIN: no such channel (403), too many channels (405), full (471),
// invite only (473), banned (474), wrong key (475), bad name (476), registered nicks only (477),
// TLS only (489). Each names the channel as its second parameter.
inline constexpr bool RefusesJoin(std::int32_t code) {
    switch (code) {
        case 403:
        case 405:
        case 471:
        case 473:
        case 474:
        case 475:
        case 476:
        case 477:
        case 489:
            return true;
        default:
            return false;
    }
}

}  // namespace irc
