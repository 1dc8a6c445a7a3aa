// The users' exchanges since online. A received line costs one hash look-up and one line appended;
// nothing is sorted here, so a thousand users cost no more per line than one.
#include "app/conversationlist.h"

#include <algorithm>
#include <utility>

#include "app/replytrace.h"
#include "irc/samename.h"

namespace app {
namespace {

// Signed distance of two ticks, right across the wrap of the counter.
std::int32_t TicksAfter(std::uint32_t later, std::uint32_t earlier) {
    // The unsigned difference wraps modulo 2^32 and the cast reads it as signed: later 5 and
    // earlier 0xFFFFFFFB give 10, swapped they give -10. This holds while the two ticks lie less
    // than 2^31 apart.
    return static_cast<std::int32_t>(later - earlier);
}

}  // namespace

ConversationList::ConversationList(platform::TickSource ticks, TimeText timeText)
    : ticks_(std::move(ticks)), timeText_(std::move(timeText)) {}

void ConversationList::Clear() {
    if (listener_ != nullptr)
        listener_->AboutToClear();
    // rows_ holds indexes into users_, so both are emptied together. order_ runs on, which keeps
    // lastOrder growing across a clear.
    users_.clear();
    rows_.clear();
    if (listener_ != nullptr)
        listener_->Cleared();
}

std::ptrdiff_t ConversationList::RowOf(const std::string& nick) const {
    const auto found = rows_.find(irc::FoldedName(nick));
    return found == rows_.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
}

std::vector<std::size_t> ConversationList::NewestFirst() const {
    std::vector<std::size_t> rows(users_.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
        rows[row] = row;
    // Each message takes a fresh order number, so two users who wrote never tie; one with answers
    // only has 0 and comes last.
    std::sort(rows.begin(), rows.end(), [this](std::size_t a, std::size_t b) {
        return users_[a].lastOrder > users_[b].lastOrder;
    });
    return rows;
}

std::size_t ConversationList::RowFor(const std::string& nick) {
    // try_emplace leaves an existing entry alone; for a new nick it stores users_.size(), the
    // index that the push_back below fills. The listener hears of that row once before it exists
    // and once after.
    const auto [found, added] = rows_.try_emplace(irc::FoldedName(nick), users_.size());
    if (added) {
        if (listener_ != nullptr)
            listener_->AboutToAddUser(found->second);
        UserConversation user;
        user.nick = nick;
        user.busyUntil = ticks_();
        users_.push_back(std::move(user));
        if (listener_ != nullptr)
            listener_->UserAdded(found->second);
    }
    return found->second;
}

void ConversationList::Changed(std::size_t row) {
    // With 101 lines and a finished one in front, one line goes; with a waiting one in front
    // nothing goes, and the deque stays above kLinesKept until that answer ends.
    UserConversation& user = users_[row];
    // An answer still waiting stays: its end is yet to be told.
    while (user.lines.size() > kLinesKept &&
           user.lines.front().state != ExchangeLine::State::Waiting)
        user.lines.pop_front();
    if (listener_ != nullptr)
        listener_->UserChanged(row);
}

void ConversationList::MessageReceived(const std::string& nick, const std::string& message,
                                       bool ignored) {
    const std::size_t row = RowFor(nick);
    UserConversation& user = users_[row];
    // The letter case follows the latest message; the key in rows_ is folded and stays valid.
    user.nick = nick;
    ++user.received;
    user.lastTime = timeText_(0);
    user.lastOrder = ++order_;
    ExchangeLine line;
    line.kind = ExchangeLine::Kind::Message;
    line.state = ignored ? ExchangeLine::State::Ignored : ExchangeLine::State::Done;
    line.time = user.lastTime;
    line.text = message;
    user.lines.push_back(std::move(line));
    Changed(row);
}

void ConversationList::AnswerChosen(const std::string& nick, const std::string& message,
                                    const std::string& answer, const engine::ReplyTrace& trace,
                                    std::int32_t delayMs) {
    const std::size_t row = RowFor(nick);
    UserConversation& user = users_[row];
    // The delay starts when the answer before it has gone out, as the answer queue runs them.
    const std::uint32_t now = ticks_();
    // At tick 1000 with an answer due at 4000, a delay of 2000 makes busyUntil 6000 and dueTime
    // the time 5000 ms from now. With nothing waiting, or a busyUntil already past, the delay
    // counts from now.
    const std::uint32_t start =
        user.waiting > 0 && TicksAfter(user.busyUntil, now) > 0 ? user.busyUntil : now;
    user.busyUntil = start + static_cast<std::uint32_t>(std::max<std::int32_t>(delayMs, 0));
    ++user.waiting;

    ExchangeLine line;
    line.kind = ExchangeLine::Kind::Answer;
    line.state = ExchangeLine::State::Waiting;
    line.time = timeText_(0);
    line.dueTime = timeText_(TicksAfter(user.busyUntil, now));
    line.text = answer;
    line.topic = trace.group;
    line.trace = TraceLines(message, trace);
    user.lines.push_back(std::move(line));
    user.facts = trace.known;
    Changed(row);
}

void ConversationList::AnswerDone(const std::string& nick, bool sent) {
    const std::ptrdiff_t row = RowOf(nick);
    if (row < 0)
        return;
    UserConversation& user = users_[static_cast<std::size_t>(row)];
    // The answers go out in the order they were chosen: the oldest waiting one is this one.
    for (ExchangeLine& line : user.lines) {
        if (line.kind == ExchangeLine::Kind::Answer && line.state == ExchangeLine::State::Waiting) {
            line.state = sent ? ExchangeLine::State::Done : ExchangeLine::State::NotSent;
            line.dueTime = timeText_(0);
            // The count goes down only together with a line leaving Waiting, so it equals the
            // number of such lines and cannot fall below zero.
            --user.waiting;
            break;
        }
    }
    Changed(static_cast<std::size_t>(row));
}

void ConversationList::FactsForgotten(const std::string& nick) {
    const std::ptrdiff_t row = RowOf(nick);
    if (row < 0)
        return;
    // Only this copy is emptied: the next AnswerChosen fills it again from trace.known.
    users_[static_cast<std::size_t>(row)].facts.clear();
    Changed(static_cast<std::size_t>(row));
}

// Leaves busyUntil as it is, since AnswerChosen disregards it while waiting is 0. Callers follow
// with Changed, which can then trim the lines freed here.
void ConversationList::GiveUpWaiting(UserConversation& user) {
    for (ExchangeLine& line : user.lines) {
        if (line.state == ExchangeLine::State::Waiting)
            line.state = ExchangeLine::State::NotSent;
    }
    user.waiting = 0;
}

void ConversationList::AnswersDropped(const std::string& nick) {
    const std::ptrdiff_t row = RowOf(nick);
    if (row < 0)
        return;
    GiveUpWaiting(users_[static_cast<std::size_t>(row)]);
    Changed(static_cast<std::size_t>(row));
}

void ConversationList::AllAnswersDropped() {
    for (std::size_t row = 0; row < users_.size(); ++row) {
        // Users with nothing waiting are passed over, so the listener hears only of rows that
        // changed.
        if (users_[row].waiting == 0)
            continue;
        GiveUpWaiting(users_[row]);
        Changed(row);
    }
}

}  // namespace app
