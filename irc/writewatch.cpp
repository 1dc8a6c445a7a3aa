// One timer that runs only while a backlog waits. Progress is seen at the looks and at each write,
// so a backlog that stands still is given up at most kStallMs + kCheckMs after its last byte went.
#include "irc/writewatch.h"

#include <utility>

namespace irc {

WriteWatch::WriteWatch(std::unique_ptr<platform::Timer> timer, platform::TickSource ticks,
                       Actions actions)
    : timer_(std::move(timer)), ticks_(std::move(ticks)), actions_(std::move(actions)) {}

void WriteWatch::Written() {
    // A standing backlog is the timer's to give up; here the watch only notes progress and
    // begins when a backlog first shows.
    Stalled(actions_.backlog());
    if (waiting_ && !timer_->Active())
        timer_->Start(static_cast<std::int32_t>(kCheckMs), [this] { Check(); });
}

bool WriteWatch::Stalled(const WriteBacklog& backlog) {
    const std::uint32_t now = ticks_();
    if (backlog.unsent == 0) {
        waiting_ = false;
        return false;
    }
    if (!waiting_ || backlog.taken != taken_) {
        waiting_ = true;
        taken_ = backlog.taken;
        stillSince_ = now;
        return false;
    }
    // Unsigned difference: right across the wrap of the tick counter.
    return now - stillSince_ >= kStallMs;
}

void WriteWatch::Check() {
    if (!Stalled(actions_.backlog())) {
        if (waiting_)
            timer_->Start(static_cast<std::int32_t>(kCheckMs), [this] { Check(); });
        return;
    }
    // A copy: giving up may destroy this object and its actions with it.
    const std::function<void()> giveUp = actions_.giveUp;
    giveUp();
}

}  // namespace irc
