// Looks only while a backlog waits. Progress is seen at the looks and at each write, so a backlog
// that stands still is given up at most kStallMs + kCheckMs after its last byte went.
#include "irc/writewatch.h"

namespace irc {

WatchDecision WriteWatch::Written(const WriteBacklog& backlog, std::uint32_t now) {
    Stalled(backlog, now);
    if (waiting_)
        return {WatchAction::None, kCheckMs};
    return {};
}

bool WriteWatch::Stalled(const WriteBacklog& backlog, std::uint32_t now) {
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

WatchDecision WriteWatch::Woken(const WriteBacklog& backlog, std::uint32_t now) {
    if (Stalled(backlog, now))
        return {WatchAction::GiveUp, std::nullopt};
    if (waiting_)
        return {WatchAction::None, kCheckMs};
    return {};
}

}  // namespace irc
