// The slow pace after a flood kill. Halving both the burst and the rate keeps a robot that was
// just sent off from being sent off again at once, while it still answers; an hour of calm
// shows the slower pace was enough, and the server's limits are not quite that tight.
#include "irc/floodkillpace.h"

#include <algorithm>

#include <limits>

namespace irc {

bool IsFloodKill(std::string_view reason) {
    std::string lower(reason);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    // "Excess Flood" holds "flood"; the queue limits do not.
    return lower.find("flood") != std::string::npos ||
           lower.find("recvq exceeded") != std::string::npos ||
           lower.find("sendq exceeded") != std::string::npos;
}

bool FloodKillPace::OnServerReason(std::string_view reason) {
    if (!IsFloodKill(reason))
        return false;
    const bool news = !slow_ && !pendingKill_;
    pendingKill_ = true;
    return news;
}

bool FloodKillPace::OnConnected(std::uint32_t now) {
    if (pendingKill_) {
        slow_ = true;
        pendingKill_ = false;
    }
    connected_ = true;
    connectedAt_ = now;
    return slow_;
}

void FloodKillPace::OnDisconnected() {
    connected_ = false;
}

SendPace FloodKillPace::Adjust(const SendPace& pace, std::uint32_t now, bool* recovered) {
    if (recovered != nullptr)
        *recovered = false;
    if (slow_ && connected_ && !pendingKill_ && now - connectedAt_ >= kRecoveryMs) {
        slow_ = false;
        if (recovered != nullptr)
            *recovered = true;
    }
    if (!slow_ || pace.intervalMs <= 0)
        return pace;  // no pacing stays no pacing
    SendPace half;
    half.burst = std::max<std::int32_t>(1, pace.burst / 2);
    half.intervalMs = pace.intervalMs > std::numeric_limits<std::int32_t>::max() / 2
                          ? std::numeric_limits<std::int32_t>::max()
                          : pace.intervalMs * 2;
    return half;
}

}  // namespace irc
