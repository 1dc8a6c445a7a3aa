// The outgoing queue and its pace.
#include "irc/sendqueue.h"

#include <algorithm>
#include <utility>

#include "irc/samename.h"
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

void SendLanes::Add(std::string line, const std::string& lane) {
    ++size_;
    if (lane.empty()) {
        own_.push_back(std::move(line));
        return;
    }
    std::string key = FoldedName(lane);
    const auto found = byKey_.find(key);
    if (found != byKey_.end()) {
        found->second->lines.push_back(std::move(line));
        return;
    }
    turns_.push_back(Lane{key, {}});
    turns_.back().lines.push_back(std::move(line));
    byKey_.emplace(std::move(key), std::prev(turns_.end()));
}

std::string SendLanes::TakeNext() {
    --size_;
    if (!own_.empty()) {
        std::string line = std::move(own_.front());
        own_.pop_front();
        return line;
    }
    Lane& lane = turns_.front();
    std::string line = std::move(lane.lines.front());
    lane.lines.pop_front();
    if (lane.lines.empty()) {
        byKey_.erase(lane.key);
        turns_.pop_front();
    } else {
        turns_.splice(turns_.end(), turns_, turns_.begin());
    }
    return line;
}

void SendLanes::DropNewestOfLongest() {
    auto longest = turns_.end();
    std::size_t most = own_.size();
    for (auto it = turns_.begin(); it != turns_.end(); ++it) {
        if (it->lines.size() > most) {
            most = it->lines.size();
            longest = it;
        }
    }
    if (most == 0)
        return;
    --size_;
    if (longest == turns_.end()) {
        own_.pop_back();
        return;
    }
    longest->lines.pop_back();
    if (longest->lines.empty()) {
        byKey_.erase(longest->key);
        turns_.erase(longest);
    }
}

std::size_t SendLanes::DropLane(const std::string& lane) {
    if (lane.empty()) {
        const std::size_t dropped = own_.size();
        own_.clear();
        size_ -= dropped;
        return dropped;
    }
    const auto found = byKey_.find(FoldedName(lane));
    if (found == byKey_.end())
        return 0;
    const std::size_t dropped = found->second->lines.size();
    turns_.erase(found->second);
    byKey_.erase(found);
    size_ -= dropped;
    return dropped;
}

std::size_t SendLanes::Clear() {
    const std::size_t dropped = size_;
    own_.clear();
    turns_.clear();
    byKey_.clear();
    size_ = 0;
    return dropped;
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
    if (!lines_.Empty())
        SendDue();  // the old timer went with its clock
}

void SendQueue::Add(std::string line, const std::string& lane) {
    lines_.Add(std::move(line), lane);
    if (lines_.Size() > kMaxWaiting) {
        lines_.DropNewestOfLongest();
        platform::CallWhenBound(hooks_.lineDropped);
    }
    // Lines behind a running timer wait their turn; a write under way sends them after its own.
    if (!timer_->Active() && !sending_)
        SendDue();
    NotifyWaiting();
}

std::size_t SendQueue::DropLane(const std::string& lane) {
    const std::size_t dropped = lines_.DropLane(lane);
    if (lines_.Empty())
        timer_->Stop();
    NotifyWaiting();
    return dropped;
}

std::size_t SendQueue::Clear() {
    const std::size_t dropped = lines_.Clear();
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
    while (!lines_.Empty()) {
        // Read for every line, so that a changed setting counts from the next line.
        const SendPace pace = hooks_.pace ? hooks_.pace() : SendPace{1, 0};
        const std::uint32_t now = ticks_();
        const std::uint32_t wait = pacer_.WaitBefore(now, pace);
        if (wait > 0) {
            timer_->Start(static_cast<std::int32_t>(wait), [this] { SendDueFromTimer(); });
            return;
        }
        const std::string line = lines_.TakeNext();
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
        const std::size_t lost = 1 + lines_.Clear();
        pacer_.Reset();
        NotifyWaiting();
        platform::CallWhenBound(hooks_.writeFailed, lost);
        return;
    }
    NotifyWaiting();
}

void SendQueue::NotifyWaiting() {
    if (lines_.Size() == notifiedWaiting_)
        return;
    notifiedWaiting_ = lines_.Size();
    platform::CallWhenBound(hooks_.waitingChanged, notifiedWaiting_);
}

}  // namespace irc
