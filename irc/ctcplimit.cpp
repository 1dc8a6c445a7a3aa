// The CTCP reply limit.
#include "irc/ctcplimit.h"

#include "irc/samename.h"

namespace irc {

bool CtcpReplyLimit::MayReply(const std::string& nick, std::uint32_t now) {
    Forget(now);
    const std::string key = FoldedName(nick);
    if (given_.size() >= kOverall || lastTo_.count(key) >= kPerUser)
        return false;
    given_.push_back(now);
    lastTo_[key] = now;
    return true;
}

void CtcpReplyLimit::Clear() {
    given_.clear();
    lastTo_.clear();
}

// Only replies within the window count, so the tables never hold more than the replies of the
// last 10 s, however many nicks ask.
void CtcpReplyLimit::Forget(std::uint32_t now) {
    while (!given_.empty() && now - given_.front() >= kWindowMs)
        given_.pop_front();
    for (auto it = lastTo_.begin(); it != lastTo_.end();) {
        if (now - it->second >= kWindowMs)
            it = lastTo_.erase(it);
        else
            ++it;
    }
}

}  // namespace irc
