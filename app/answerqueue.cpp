// The per-user answer queues and their timers.
#include "app/answerqueue.h"

#include <utility>

#include "irc/samename.h"

namespace app {

AnswerQueue::AnswerQueue(platform::TimerFactory timers, Deliver deliver)
    : timers_(std::move(timers)), deliver_(std::move(deliver)) {}

AnswerQueue::~AnswerQueue() = default;

void AnswerQueue::Add(WaitingAnswer answer) {
    const std::string nick = answer.nick;
    UserAnswers& conversation = conversations_[nick];
    conversation.answers.push_back(std::move(answer));
    ++size_;
    if (conversation.answers.size() == 1) {
        StartHead(nick, conversation);
    }
}

std::size_t AnswerQueue::Clear() {
    const std::size_t dropped = size_;
    conversations_.clear();  // the timers go with them, so nothing fires any more
    size_ = 0;
    return dropped;
}

std::size_t AnswerQueue::DropUser(const std::string& nick) {
    std::size_t dropped = 0;
    for (auto it = conversations_.begin(); it != conversations_.end();) {
        if (irc::SameNameCp1252(it->first, nick)) {
            dropped += it->second.answers.size();
            it = conversations_.erase(it);  // its timer goes with it
        } else {
            ++it;
        }
    }
    size_ -= dropped;
    return dropped;
}

std::size_t AnswerQueue::WaitingFor(const std::string& nick) const {
    const auto found = conversations_.find(nick);
    return found == conversations_.end() ? 0 : found->second.answers.size();
}

void AnswerQueue::StartHead(const std::string& nick, UserAnswers& conversation) {
    if (!conversation.timer) {
        conversation.timer = timers_();
    }
    conversation.timer->Start(conversation.answers.front().delayMs,
                              [this, nick] { DeliverHead(nick); });
}

void AnswerQueue::DeliverHead(const std::string& nick) {
    const auto found = conversations_.find(nick);
    if (found == conversations_.end() || found->second.answers.empty()) {
        return;
    }
    // The queue is brought up to date before the answer goes out, so that deliver may clear it
    // and nothing here touches it afterwards. The next delay starts now, when this answer goes.
    UserAnswers& conversation = found->second;
    WaitingAnswer due = std::move(conversation.answers.front());
    conversation.answers.pop_front();
    --size_;
    if (conversation.answers.empty()) {
        // Destroys the timer whose call this is; the timer allows that.
        conversations_.erase(found);
    } else {
        StartHead(nick, conversation);
    }
    deliver_(due);
}

}  // namespace app
