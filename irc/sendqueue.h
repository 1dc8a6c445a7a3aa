// The outgoing queue: every paced line the client writes waits here, in order, until the pace
// lets it go. Servers throw out a client that writes faster than they read (an answer with its two
// mirrors for each of ten users is thirty lines within milliseconds), so after a burst the lines
// go out one per interval. One timer waits for the next line; nothing spins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/tickcount.h"
#include "platform/timer.h"

namespace irc {

// How fast lines may go: `burst` lines at once, then one every `intervalMs` milliseconds. An
// interval of 0 or less turns pacing off; a burst below 1 counts as 1 (one line at a time).
struct SendPace {
    std::int32_t burst = 5;
    std::int32_t intervalMs = 0;
};

// The pace decision alone: a bucket of `burst` sends that refills by one every interval. A full
// bucket after a quiet spell gives the burst again; the server keeps the same account of us.
class SendPacer {
  public:
    // Milliseconds until the next line may go at `now`; 0 when it may go now.
    std::uint32_t WaitBefore(std::uint32_t now, const SendPace& pace);
    // Takes one send from the bucket; call when a line went out at `now`.
    void Sent(std::uint32_t now, const SendPace& pace);
    // A fresh connection: the next lines have the whole burst again.
    void Reset() { started_ = false; }

  private:
    void Refill(std::uint32_t now, const SendPace& pace);

    bool started_ = false;
    std::int64_t sends_ = 0;        // sends left in the bucket
    std::uint32_t refillFrom_ = 0;  // the moment from which the next send is being earned
};

class SendQueue {
  public:
    struct Hooks {
        // Writes one line to the connection; may raise (a lost connection).
        std::function<void(const std::string&)> write;
        // The pace for the next line, read each time one is about to go; none: no pacing. It
        // must not raise.
        std::function<SendPace()> pace;
        // The number of waiting lines changed.
        std::function<void(std::size_t waiting)> waitingChanged;
        // A write from the timer failed: that line and the ones dropped after it were lost.
        std::function<void(std::size_t lost)> writeFailed;
    };

    SendQueue(platform::TimerFactory timers, platform::TickSource ticks, Hooks hooks);

    void SetClock(platform::TimerFactory timers, platform::TickSource ticks);
    void SetPace(std::function<SendPace()> pace) { hooks_.pace = std::move(pace); }

    // Queues the line behind those that wait and sends what the pace allows now. A line that can
    // go at once is written before this returns, and an error writing it reaches the caller.
    void Add(std::string line);
    // Drops every waiting line and starts the next connection with a whole burst; returns how
    // many were dropped.
    std::size_t Clear();
    std::size_t Waiting() const { return lines_.size(); }

  private:
    void SendDue();
    void SendDueFromTimer();
    void NotifyWaiting();

    std::unique_ptr<platform::Timer> timer_;
    platform::TimerFactory timers_;
    platform::TickSource ticks_;
    Hooks hooks_;
    SendPacer pacer_;
    std::deque<std::string> lines_;
    bool sending_ = false;  // a write is under way: a line added from its events only queues
    std::size_t notifiedWaiting_ = 0;
};

}  // namespace irc
