// The outgoing queue and its pace.
#include "irc/sendqueue.h"

#include <algorithm>
#include <utility>

#include "platform/callwhenbound.h"

namespace irc {
namespace {

bool Paced(const SendPace& pace) {
    return pace.intervalMs > 0;
}

std::int64_t BucketSize(const SendPace& pace) {
    return std::max<std::int32_t>(pace.burst, 1);
}

}  // namespace

void SendPacer::Refill(std::uint32_t now, const SendPace& pace) {
    const std::int64_t size = BucketSize(pace);
    if (!started_ || sends_ >= size) {
        // Full (or the burst was lowered): the next send is earned from now on.
        started_ = true;
        sends_ = size;
        refillFrom_ = now;
        return;
    }
    // Tick differences stay right across the wrap of the 32-bit counter.
    const std::uint32_t interval = static_cast<std::uint32_t>(pace.intervalMs);
    const std::uint32_t earned = (now - refillFrom_) / interval;
    if (sends_ + earned >= size) {
        sends_ = size;
        refillFrom_ = now;
    } else {
        sends_ += earned;
        refillFrom_ += earned * interval;
    }
}

std::uint32_t SendPacer::WaitBefore(std::uint32_t now, const SendPace& pace) {
    if (!Paced(pace))
        return 0;
    Refill(now, pace);
    if (sends_ > 0)
        return 0;
    return static_cast<std::uint32_t>(pace.intervalMs) - (now - refillFrom_);
}

void SendPacer::Sent(std::uint32_t now, const SendPace& pace) {
    if (!Paced(pace)) {
        // Unpaced lines cost nothing: pacing switched on again starts with a whole burst.
        started_ = false;
        return;
    }
    Refill(now, pace);
    if (sends_ > 0)
        --sends_;
}

SendQueue::SendQueue(platform::TimerFactory timers, platform::TickSource ticks, Hooks hooks)
    : hooks_(std::move(hooks)) {
    SetClock(std::move(timers), std::move(ticks));
}

void SendQueue::SetClock(platform::TimerFactory timers, platform::TickSource ticks) {
    timers_ = std::move(timers);
    ticks_ = std::move(ticks);
    timer_ = timers_();
    pacer_.Reset();
    if (!lines_.empty())
        SendDue();  // the old timer went with its clock
}

void SendQueue::Add(std::string line) {
    lines_.push_back(std::move(line));
    // Lines behind a running timer wait their turn; a write under way sends them after its own.
    if (!timer_->Active() && !sending_)
        SendDue();
    NotifyWaiting();
}

std::size_t SendQueue::Clear() {
    const std::size_t dropped = lines_.size();
    lines_.clear();
    timer_->Stop();
    pacer_.Reset();
    NotifyWaiting();
    return dropped;
}

void SendQueue::SendDue() {
    struct Sending {
        bool& flag;
        explicit Sending(bool& f) : flag(f) { flag = true; }
        ~Sending() { flag = false; }
    } sending(sending_);
    while (!lines_.empty()) {
        // Read for every line, so that a changed setting counts from the next line.
        const SendPace pace = hooks_.pace ? hooks_.pace() : SendPace{1, 0};
        const std::uint32_t now = ticks_();
        const std::uint32_t wait = pacer_.WaitBefore(now, pace);
        if (wait > 0) {
            timer_->Start(static_cast<std::int32_t>(wait), [this] { SendDueFromTimer(); });
            return;
        }
        const std::string line = std::move(lines_.front());
        lines_.pop_front();
        pacer_.Sent(now, pace);
        hooks_.write(line);
    }
}

void SendQueue::SendDueFromTimer() {
    // Nobody waits for this call to return: an error must not leave it into the event loop. A
    // failed write means the connection is gone, so the lines behind it are lost as well.
    try {
        SendDue();
    } catch (...) {
        const std::size_t lost = 1 + lines_.size();
        lines_.clear();
        pacer_.Reset();
        NotifyWaiting();
        platform::CallWhenBound(hooks_.writeFailed, lost);
        return;
    }
    NotifyWaiting();
}

void SendQueue::NotifyWaiting() {
    if (lines_.size() == notifiedWaiting_)
        return;
    notifiedWaiting_ = lines_.size();
    platform::CallWhenBound(hooks_.waitingChanged, notifiedWaiting_);
}

}  // namespace irc
