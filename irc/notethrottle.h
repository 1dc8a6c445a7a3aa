// Counts that the operator hears of at most once per interval and key: dropped lines, requests
// not answered, messages not answered. A flood makes thousands of such events; the operator
// needs one line a minute that says how many, not one line each. The first event after a quiet
// interval is told at once, so that the operator learns of a flood when it starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/tickcount.h"
#include "platform/timer.h"

namespace irc {

// The decision alone, on tick values the caller passes in.
class NoteThrottle {
  public:
    struct Report {
        std::string key;
        std::size_t count;
        bool operator==(const Report&) const = default;
    };

    explicit NoteThrottle(std::uint32_t intervalMs) : intervalMs_(intervalMs) {}

    // Counts n events of key at now. Returns the count to tell now, or 0 when key was told
    // within the interval: the count then waits for Due.
    std::size_t Count(const std::string& key, std::uint32_t now, std::size_t n = 1);
    // The waiting counts whose interval has passed at now, in key order; they are taken.
    std::vector<Report> Due(std::uint32_t now);
    // Milliseconds from now until the next waiting count is due; none when nothing waits.
    std::optional<std::uint32_t> NextDueIn(std::uint32_t now) const;
    void Clear() { entries_.clear(); }

  private:
    struct Entry {
        std::uint32_t toldAt = 0;  // tick differences wrap safely
        std::size_t waiting = 0;
    };
    bool Quiet(const Entry& entry, std::uint32_t now) const {
        return now - entry.toldAt >= intervalMs_;
    }

    std::uint32_t intervalMs_;
    std::map<std::string, Entry> entries_;  // keys told within the interval or waiting
};

// The throttle with the timer that tells a waiting count when its interval has passed.
class ThrottledNotes {
  public:
    using Tell = std::function<void(const std::string& key, std::size_t count)>;

    ThrottledNotes(std::uint32_t intervalMs, platform::TimerFactory timers,
                   platform::TickSource ticks, Tell tell);

    void Count(const std::string& key, std::size_t n = 1);
    // Forgets what waits (the connection ended and its counts with it).
    void Clear();

  private:
    void TellDue();
    void Arm();

    NoteThrottle throttle_;
    std::unique_ptr<platform::Timer> timer_;
    platform::TickSource ticks_;
    Tell tell_;
};

}  // namespace irc
