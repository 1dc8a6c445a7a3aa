// The flood and loop rules.
#include "app/floodguard.h"

#include <algorithm>

#include "irc/samename.h"

namespace app {
namespace {

// Whole seconds to milliseconds, kept within the span that tick differences measure.
std::uint32_t Milliseconds(std::int32_t seconds) {
    const std::int64_t ms = std::int64_t{std::max(seconds, 0)} * 1000;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(ms, INT32_MAX));
}

}  // namespace

std::optional<IgnoreVerdict> FloodGuard::MessageArrived(const std::string& nick, std::uint32_t now,
                                                        const FloodLimits& limits) {
    if (limits.messages <= 0)
        return std::nullopt;
    const std::uint32_t windowMs = Milliseconds(limits.seconds);
    ForgetOld(now, windowMs);
    const std::string key = irc::FoldedName(nick);
    User& user = users_[key];

    // Each answer is replied to once: a second message after the same answer is no reply.
    if (user.answerAt) {
        user.quickReplies = now - *user.answerAt < kQuickReplyMs ? user.quickReplies + 1 : 0;
        user.answerAt.reset();
    }
    if (user.quickReplies >= kQuickRepliesForRobot) {
        users_.erase(key);
        return IgnoreVerdict{IgnoreReason::Robot, kRobotIgnoreMs,
                             "*** " + nick +
                                 " answers faster than anyone types: taken for a robot, ignored "
                                 "for 10 min"};
    }

    if (windowMs > 0)
        user.arrivals.push_back(now);
    if (user.arrivals.size() > static_cast<std::size_t>(limits.messages)) {
        users_.erase(key);
        return IgnoreVerdict{IgnoreReason::Flood, Milliseconds(limits.ignoreSeconds),
                             "*** " + nick + " sent more than " + std::to_string(limits.messages) +
                                 " messages in " + std::to_string(limits.seconds) +
                                 " s: ignored for " + std::to_string(limits.ignoreSeconds) + " s"};
    }
    return std::nullopt;
}

void FloodGuard::AnswerSent(const std::string& nick, std::uint32_t now) {
    users_[irc::FoldedName(nick)].answerAt = now;
}

void FloodGuard::Forget(const std::string& nick) {
    users_.erase(irc::FoldedName(nick));
}

// An answer older than the quick-reply time can only be followed by a slow reply, which ends the
// streak anyway: a user with no arrival in the window and no streak that can still grow has
// nothing left that counts, and the table stays as small as the number of users active lately.
void FloodGuard::ForgetOld(std::uint32_t now, std::uint32_t windowMs) {
    for (auto it = users_.begin(); it != users_.end();) {
        User& user = it->second;
        while (!user.arrivals.empty() && now - user.arrivals.front() >= windowMs)
            user.arrivals.pop_front();
        // A streak waits for the answer still being typed.
        const bool streakCounts =
            user.answerAt ? now - *user.answerAt < kQuickReplyMs : user.quickReplies > 0;
        if (user.arrivals.empty() && !streakCounts)
            it = users_.erase(it);
        else
            ++it;
    }
}

}  // namespace app
