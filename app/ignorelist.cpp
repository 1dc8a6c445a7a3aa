// The ignored users and when each entry runs out.
#include "app/ignorelist.h"

#include "irc/samename.h"

namespace app {

// Keeps one timed entry per folded nick, so names differing only in case share it. Running decides
// whether an entry still counts, and the queries about a single nick rest on it. Queries remove
// nothing: an entry that has run out is passed over until it is replaced or erased.
void IgnoreList::Ignore(const std::string& nick, std::uint32_t durationMs, IgnoreReason reason) {
    entries_[irc::FoldedName(nick)] = Entry{ticks_(), durationMs, reason, nick};
}

bool IgnoreList::StopIgnoring(const std::string& nick) {
    // Asked before the erase: a leftover entry whose time is up is removed too, but reported as
    // not ignored.
    const bool wasIgnored = IgnoredNow(nick);
    entries_.erase(irc::FoldedName(nick));
    return wasIgnored;
}

const IgnoreList::Entry* IgnoreList::Running(const std::string& nick) const {
    const auto found = entries_.find(irc::FoldedName(nick));
    if (found == entries_.end()) {
        return nullptr;
    }
    // Unsigned subtraction survives a wrap of the counter: from 4294967290 to 10 is 16 elapsed.
    const std::uint32_t elapsed = ticks_() - found->second.from;
    return elapsed < found->second.durationMs ? &found->second : nullptr;
}

std::optional<IgnoreReason> IgnoreList::ReasonNow(const std::string& nick) const {
    const Entry* entry = Running(nick);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return entry->reason;
}

std::uint32_t IgnoreList::RemainingMs(const std::string& nick) const {
    const Entry* entry = Running(nick);
    if (entry == nullptr) {
        return 0;
    }
    return entry->durationMs - (ticks_() - entry->from);
}

std::vector<IgnoreList::RunningEntry> IgnoreList::RunningNow() const {
    std::vector<RunningEntry> running;
    const std::uint32_t now = ticks_();
    for (const auto& [folded, entry] : entries_) {
        const std::uint32_t elapsed = now - entry.from;
        if (elapsed < entry.durationMs)
            running.push_back({entry.nick, entry.durationMs - elapsed, entry.reason});
    }
    return running;
}

}  // namespace app
