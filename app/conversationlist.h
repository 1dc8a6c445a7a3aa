// Every user who wrote to the robot since it went online, with their exchange: what they wrote,
// what the robot answered and why, and what still waits for its typing delay. Fed by the
// conversation handler as its observer; a front end shows it (the main window's conversations
// list) and hears of each change through a listener. Rows keep their place once added, so a view
// sorts them itself by the order of the last message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/conversation.h"
#include "platform/localtime.h"
#include "platform/tickcount.h"

namespace app {

// One line of a user's exchange. Texts are Windows-1252 bytes.
struct ExchangeLine {
    enum class Kind { Message, Answer };
    enum class State {
        Done,     // a message handled, or an answer sent
        Ignored,  // a message from an ignored user: not answered
        Waiting,  // an answer waiting for its typing delay
        NotSent,  // an answer given up (offline, ignored, the connection lost, a failed write)
    };
    Kind kind = Kind::Message;
    State state = State::Done;
    std::string time;     // when the message arrived or the answer was chosen
    std::string dueTime;  // an answer: when it is due (waiting) or went out (sent)
    std::string text;
    int topic = 0;                   // an answer: the keyword group picked, 0 for none
    std::vector<std::string> trace;  // an answer: how it came about ("# ..." lines)
};

struct UserConversation {
    std::string nick;                // as the user last wrote it
    std::size_t received = 0;        // private messages since online
    std::size_t waiting = 0;         // answers waiting for their delay
    std::string lastTime;            // when the last message arrived
    std::uint64_t lastOrder = 0;     // grows with every message: the newest has the largest
    std::deque<ExchangeLine> lines;  // the latest kLinesKept
    // What the user has told about themselves, as of the latest answer.
    std::vector<std::pair<std::string, std::string>> facts;
    // The tick at which the last waiting answer is due: the next one's delay starts there.
    std::uint32_t busyUntil = 0;
};

// Hears of each change of the list, to keep a view in step.
class ConversationListListener {
  public:
    virtual ~ConversationListListener() = default;
    virtual void AboutToAddUser(std::size_t row) = 0;
    virtual void UserAdded(std::size_t row) = 0;
    virtual void UserChanged(std::size_t row) = 0;
    virtual void AboutToClear() = 0;
    virtual void Cleared() = 0;
};

class ConversationList : public ConversationObserver {
  public:
    // The local time text msFromNow milliseconds from now (tests fix it).
    using TimeText = std::function<std::string(std::int64_t msFromNow)>;

    // The exchange lines kept per user: older ones go, so a long talk costs no more memory.
    static constexpr std::size_t kLinesKept = 100;

    explicit ConversationList(platform::TickSource ticks = platform::SystemTickCount,
                              TimeText timeText = platform::LocalLongTimeIn);

    void SetListener(ConversationListListener* listener) { listener_ = listener; }

    // Forgets every user (going online again).
    void Clear();

    std::size_t Size() const { return users_.size(); }
    // The row of a user, in the order they first wrote.
    const UserConversation& At(std::size_t row) const { return users_[row]; }
    // The row of nick in any letter case, or -1.
    std::ptrdiff_t RowOf(const std::string& nick) const;
    // The rows by their last message, newest first.
    std::vector<std::size_t> NewestFirst() const;

    // ConversationObserver
    void MessageReceived(const std::string& nick, const std::string& message,
                         bool ignored) override;
    void AnswerChosen(const std::string& nick, const std::string& message,
                      const std::string& answer, const engine::ReplyTrace& trace,
                      std::int32_t delayMs) override;
    void AnswerDone(const std::string& nick, bool sent) override;
    void AnswersDropped(const std::string& nick) override;
    void AllAnswersDropped() override;

    // The operator made the robot forget what nick told: the view shows no facts any more.
    void FactsForgotten(const std::string& nick);

  private:
    // The row of nick, added when new.
    std::size_t RowFor(const std::string& nick);
    void Changed(std::size_t row);
    static void GiveUpWaiting(UserConversation& user);

    platform::TickSource ticks_;
    TimeText timeText_;
    std::vector<UserConversation> users_;
    std::unordered_map<std::string, std::size_t> rows_;  // by the folded nick
    std::uint64_t order_ = 0;
    ConversationListListener* listener_ = nullptr;
};

}  // namespace app
