// The outgoing queue: every paced line the client writes waits here until the pace lets it go.
// Servers throw out a client that writes faster than they read (an answer with its two mirrors
// for each of ten users is thirty lines within milliseconds), so after a burst the lines go out
// one per interval. One timer waits for the next line; nothing spins.
//
// The lines wait in lanes, so that one talkative user cannot keep everybody else waiting: the
// client's own lane (JOIN, NICK, MODE and whatever else the client says for itself) goes first,
// and the lanes the callers name (one per conversation) take turns, one line each, in the order
// in which they filled. Within a lane the lines keep their order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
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

// The order of the waiting lines alone: which line goes next, and which one a full queue drops.
class SendLanes {
  public:
    // The client's own lane; lane names compare as nicks do (without regard to letter case).
    static inline const std::string kOwnLane;

    void Add(std::string line, const std::string& lane);
    bool Empty() const { return size_ == 0; }
    std::size_t Size() const { return size_; }
    // Takes the line whose turn it is: the own lane's first line while it has one, else the first
    // line of the lane whose turn it is, which then moves to the end of the turns.
    std::string TakeNext();
    // Drops the newest line of the longest lane (the earliest in the turns among equals).
    void DropNewestOfLongest();
    // Drops every line of one lane; returns how many.
    std::size_t DropLane(const std::string& lane);
    std::size_t Clear();

  private:
    struct Lane {
        std::string key;  // the folded name
        std::deque<std::string> lines;
    };
    std::deque<std::string> own_;
    std::list<Lane> turns_;  // lanes with lines, the one whose turn it is first
    std::map<std::string, std::list<Lane>::iterator> byKey_;
    std::size_t size_ = 0;
};

class SendQueue {
  public:
    // The most lines that wait; beyond that a line is dropped (SendLanes::DropNewestOfLongest).
    static constexpr std::size_t kMaxWaiting = 1000;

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
        // The queue was full: a waiting line was dropped to make room.
        std::function<void()> lineDropped;
    };

    SendQueue(platform::TimerFactory timers, platform::TickSource ticks, Hooks hooks);

    void SetClock(platform::TimerFactory timers, platform::TickSource ticks);
    void SetPace(std::function<SendPace()> pace) { hooks_.pace = std::move(pace); }

    // Queues the line at the end of its lane and sends what the pace allows now. A line that can
    // go at once is written before this returns, and an error writing it reaches the caller.
    void Add(std::string line, const std::string& lane = SendLanes::kOwnLane);
    // Drops the waiting lines of one lane (a user no longer answered); returns how many.
    std::size_t DropLane(const std::string& lane);
    // Drops every waiting line and starts the next connection with a whole burst; returns how
    // many were dropped.
    std::size_t Clear();
    std::size_t Waiting() const { return lines_.Size(); }

  private:
    void SendDue();
    void SendDueFromTimer();
    void NotifyWaiting();

    std::unique_ptr<platform::Timer> timer_;
    platform::TimerFactory timers_;
    platform::TickSource ticks_;
    Hooks hooks_;
    SendPacer pacer_;
    SendLanes lines_;
    bool sending_ = false;  // a write is under way: a line added from its events only queues
    std::size_t notifiedWaiting_ = 0;
};

}  // namespace irc
