// The note throttle and its timer.
#include "irc/notethrottle.h"

#include <algorithm>
#include <utility>

namespace irc {

std::size_t NoteThrottle::Count(const std::string& key, std::uint32_t now, std::size_t n) {
    if (n == 0)
        return 0;
    const auto found = entries_.find(key);
    // A key whose interval has passed but which still has a waiting count is not told here: the
    // new events join that count, so Due reports them all in one number.
    if (found == entries_.end() || (found->second.waiting == 0 && Quiet(found->second, now))) {
        entries_[key] = Entry{now, 0};
        return n;
    }
    found->second.waiting += n;
    return 0;
}

std::vector<NoteThrottle::Report> NoteThrottle::Due(std::uint32_t now) {
    std::vector<Report> due;
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& entry = it->second;
        if (!Quiet(entry, now)) {
            ++it;
        } else if (entry.waiting > 0) {
            due.push_back(Report{it->first, entry.waiting});
            // The report opens a new interval, so the entry stays with nothing waiting and holds
            // back the events that follow.
            entry = Entry{now, 0};
            ++it;
        } else {
            it = entries_.erase(it);  // quiet for a whole interval: nothing to remember
        }
    }
    return due;
}

std::optional<std::uint32_t> NoteThrottle::NextDueIn(std::uint32_t now) const {
    std::optional<std::uint32_t> next;
    for (const auto& [key, entry] : entries_) {
        if (entry.waiting == 0)
            continue;
        // Unsigned subtraction stays right when the tick counter wraps: toldAt 0xFFFFFFFB and now
        // 5 give 10.
        const std::uint32_t elapsed = now - entry.toldAt;
        // With an interval of 60000, told at 1000 and asked at 5000, the wait is 56000; an overdue
        // count gives 0, where the subtraction would wrap to a huge wait.
        const std::uint32_t wait = elapsed >= intervalMs_ ? 0 : intervalMs_ - elapsed;
        next = next ? std::min(*next, wait) : wait;
    }
    return next;
}

ThrottledNotes::ThrottledNotes(std::uint32_t intervalMs, platform::TimerFactory timers,
                               platform::TickSource ticks, Tell tell)
    : throttle_(intervalMs), timer_(timers()), ticks_(std::move(ticks)), tell_(std::move(tell)) {}

void ThrottledNotes::Count(const std::string& key, std::size_t n) {
    const std::size_t now = throttle_.Count(key, ticks_(), n);
    // A count told at once leaves nothing new waiting, so only the other branch needs the timer.
    if (now > 0)
        tell_(key, now);
    else
        Arm();
}

void ThrottledNotes::Clear() {
    throttle_.Clear();
    timer_->Stop();
}

void ThrottledNotes::TellDue() {
    // Due returns its own list, so a tell_ that calls Count does not disturb this loop.
    for (const NoteThrottle::Report& report : throttle_.Due(ticks_()))
        tell_(report.key, report.count);
    Arm();
}

// Always for the earliest waiting count: one that waits since before the timer was started may
// be due sooner than the one the timer waits for.
void ThrottledNotes::Arm() {
    if (const auto wait = throttle_.NextDueIn(ticks_()))
        timer_->Start(static_cast<std::int32_t>(*wait), [this] { TellDue(); });
}

}  // namespace irc
