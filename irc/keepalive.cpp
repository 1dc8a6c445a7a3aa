// Received lines only note the moment, so a busy connection costs a tick read per line and no
// timer restarts; the next wake-up is always the next moment that could matter.
#include "irc/keepalive.h"

namespace irc {

WatchDecision KeepAlive::Started(std::uint32_t now) {
    lastHeard_ = now;
    pingSent_ = false;
    pingSentAt_.reset();
    return {WatchAction::None, kQuietMs};
}

void KeepAlive::Answered(std::uint32_t now) {
    if (!pingSentAt_)
        return;  // a PONG nobody asked for says nothing about the lag
    lagMs_ = now - *pingSentAt_;
    pingSentAt_.reset();
}

WatchDecision KeepAlive::Woken(std::uint32_t now) {
    // Unsigned difference: right across the wrap of the tick counter.
    const std::uint32_t quiet = now - lastHeard_;
    if (!pingSent_) {
        if (quiet < kQuietMs)
            return {WatchAction::None, kQuietMs - quiet};
        pingSent_ = true;
        pingSentAt_ = now;
        return {WatchAction::SendPing, quiet < kDeadMs ? kDeadMs - quiet : 0};
    }
    if (quiet < kDeadMs)
        return {WatchAction::None, kDeadMs - quiet};
    return {WatchAction::GiveUp, std::nullopt};
}

}  // namespace irc
