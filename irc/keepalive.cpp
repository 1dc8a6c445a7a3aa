// One timer, woken at the next moment that could matter. Received lines only note the time, so
// a busy connection costs a tick read per line and no timer restarts.
#include "irc/keepalive.h"

#include <utility>

namespace irc {

KeepAlive::KeepAlive(std::unique_ptr<platform::Timer> timer, platform::TickSource ticks,
                     Actions actions)
    : timer_(std::move(timer)), ticks_(std::move(ticks)), actions_(std::move(actions)) {
    lastHeard_ = ticks_();
    WakeIn(kQuietMs);
}

void KeepAlive::WakeIn(std::uint32_t ms) {
    timer_->Start(static_cast<std::int32_t>(ms), [this] { Check(); });
}

void KeepAlive::Answered() {
    if (!pingSentAt_)
        return;  // a PONG nobody asked for says nothing about the lag
    lagMs_ = ticks_() - *pingSentAt_;
    pingSentAt_.reset();
}

void KeepAlive::Check() {
    // Unsigned difference: right across the wrap of the tick counter.
    const std::uint32_t quiet = ticks_() - lastHeard_;
    if (!pingSent_) {
        if (quiet < kQuietMs) {
            WakeIn(kQuietMs - quiet);
            return;
        }
        pingSent_ = true;
        pingSentAt_ = ticks_();
        // The timer runs again before the PING goes out: sending may end the connection and
        // with it this object, which then must not be touched.
        WakeIn(quiet < kDeadMs ? kDeadMs - quiet : 0);
        const std::function<void()> sendPing = actions_.sendPing;
        sendPing();
        return;
    }
    if (quiet < kDeadMs) {
        WakeIn(kDeadMs - quiet);
        return;
    }
    timer_->Stop();
    // A copy: giving up may destroy this object and its actions with it.
    const std::function<void()> giveUp = actions_.giveUp;
    giveUp();
}

}  // namespace irc
