// The shape the connection's watches share: a watch is a core that takes events and the moments
// it asked to be woken at, and answers with a decision. The connection keeps one timer per watch
// and carries the decisions out, so the rules of a watch are tested without a timer or a socket.
#pragma once

#include <cstdint>
#include <optional>

namespace irc {

enum class WatchAction { None, SendPing, GiveUp };

struct WatchDecision {
    WatchAction action = WatchAction::None;
    // When the watch wants to be woken next; none: not until the next event.
    std::optional<std::uint32_t> wakeInMs;

    bool operator==(const WatchDecision&) const = default;
};

}  // namespace irc
