// What "!join" may send the robot into: channel names only, a few at a time. A pure decision over
// the command's words and the server's channel prefixes; the conversation handler carries it out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct JoinTarget {
    std::string channel;
    std::string key;  // empty: none
    bool operator==(const JoinTarget&) const = default;
};

// The channels to join, or why none are: exactly one of the two is empty.
struct JoinDecision {
    std::vector<JoinTarget> targets;
    std::string refusal;  // the memo text, without "*** "
    bool operator==(const JoinDecision&) const = default;
};

// More names than this in one "!join" are refused whole.
inline constexpr std::size_t kMaxJoinChannels = 5;

// channels and keys are the command's second and third words, each a comma list ("#a,#b k1,k2":
// the n-th key belongs to the n-th channel). Every name must begin with one of prefixes (the
// server's CHANTYPES): "0", which asks the server to part every channel, or a plain word would
// otherwise go to the server as it is.
JoinDecision DecideJoin(std::string_view channels, std::string_view keys,
                        std::string_view prefixes);

}  // namespace app
