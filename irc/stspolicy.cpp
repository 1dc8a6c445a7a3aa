// The strict-transport rules. A plain connection never stores a policy (anyone on the way could
// have written the value) and a TLS connection never moves to another port (it is secure already).
#include "irc/stspolicy.h"

#include <limits>

namespace irc {
namespace {

std::optional<std::int64_t> Decimal(std::string_view text, std::int64_t highest) {
    // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits; a longer text is
    // refused even when leading zeros make its value small.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > highest)
        return std::nullopt;
    return value;
}

}  // namespace

// Each entry is cut off at its comma and judged alone: "port=6697,duration=x" gives port 6697 and
// no duration. When a key repeats, the last valid value wins, and an invalid one leaves the
// earlier value standing.
StsValue ParseStsValue(std::string_view value) {
    StsValue result;
    while (true) {
        const std::size_t comma = value.find(',');
        // With no comma left the count is npos, so the entry is the whole rest.
        const std::string_view entry = value.substr(0, comma);
        const std::size_t equals = entry.find('=');
        if (equals != std::string_view::npos) {
            const std::string_view key = entry.substr(0, equals);
            const std::string_view text = entry.substr(equals + 1);
            if (key == "port") {
                const auto port = Decimal(text, 65535);
                if (port && *port > 0)
                    result.port = static_cast<std::int32_t>(*port);
            } else if (key == "duration") {
                // A century is forever enough, and keeps the end time far from overflow.
                if (const auto duration = Decimal(text, std::int64_t{100} * 366 * 24 * 3600))
                    result.duration = *duration;
            }
        }
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return result;
}

std::string FormatStoredSts(const StoredSts& policy) {
    return std::to_string(policy.port) + " " + std::to_string(policy.until);
}

std::optional<StoredSts> ParseStoredSts(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    const auto port = Decimal(text.substr(0, blank), 65535);
    // A second blank would land in this part and fail as a non-digit. The 18-digit limit in
    // Decimal binds before the highest value given here.
    const auto until = Decimal(text.substr(blank + 1), std::numeric_limits<std::int64_t>::max());
    if (!port || *port == 0 || !until)
        return std::nullopt;
    return StoredSts{static_cast<std::int32_t>(*port), *until};
}

// On plain text only the port counts and until stays 0; on TLS only the duration does.
StsDecision DecideSts(const StsValue& value, bool tls, std::int32_t tlsPort, std::int64_t now) {
    StsDecision decision;
    if (!tls) {
        if (value.port) {
            decision.kind = StsDecision::kUpgrade;
            decision.policy.port = *value.port;
        }
        return decision;
    }
    if (!value.duration)
        return decision;
    if (*value.duration == 0) {
        decision.kind = StsDecision::kForget;
        return decision;
    }
    decision.kind = StsDecision::kStore;
    // The port kept is the one this connection uses, not one named in the value. With now
    // 1735689600 and duration 2592000, until becomes 1738281600.
    decision.policy = StoredSts{tlsPort, now + *value.duration};
    return decision;
}

}  // namespace irc
