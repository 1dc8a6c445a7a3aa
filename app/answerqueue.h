// The answers that wait for their typing delay, one queue per user. A user's answers go out in
// the order of that user's messages, each one's delay starting when the one before it went out,
// as if one person were typing in that conversation; different users' conversations run side by
// side. Nothing blocks or spins: each user with waiting answers has one one-shot timer, for the
// answer at the head of their queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/timer.h"

namespace app {

struct WaitingAnswer {
    std::string nick;      // whom the answer goes to, as the user table held the name
    std::string answer;    // chosen when the message arrived
    std::int32_t delayMs;  // the typing delay, read when the message arrived
};

class AnswerQueue {
  public:
    // deliver is called on this thread when an answer's delay has passed, with that answer
    // already taken out of the queue. It may drop the rest (Clear) from inside. It must catch its
    // own errors: there is nobody above a timer's call to take them.
    using Deliver = std::function<void(const WaitingAnswer&)>;

    AnswerQueue(platform::TimerFactory timers, Deliver deliver);
    ~AnswerQueue();
    AnswerQueue(const AnswerQueue&) = delete;
    AnswerQueue& operator=(const AnswerQueue&) = delete;

    // Puts the answer behind the user's earlier ones; when none wait, its delay starts now.
    void Add(WaitingAnswer answer);
    // Forgets every waiting answer without delivering it; returns how many there were.
    std::size_t Clear();
    // Forgets the waiting answers to one user (the nick in any letter case); returns how many.
    std::size_t DropUser(const std::string& nick);
    // How many answers wait for this user (the nick as the answers were added).
    std::size_t WaitingFor(const std::string& nick) const;
    std::size_t Size() const { return size_; }

  private:
    struct UserAnswers {
        std::deque<WaitingAnswer> answers;
        std::unique_ptr<platform::Timer> timer;
    };
    void StartHead(const std::string& nick, UserAnswers& conversation);
    void DeliverHead(const std::string& nick);

    platform::TimerFactory timers_;
    Deliver deliver_;
    std::map<std::string, UserAnswers> conversations_;  // only users with waiting answers
    std::size_t size_ = 0;
};

}  // namespace app
