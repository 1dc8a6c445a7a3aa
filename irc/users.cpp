// The user table: records live while something holds them (the line being handled, a kick, the
// client's own record, a member taken from a names list), counted in RefCount.
#include "irc/users.h"

#include "irc/channels.h"

namespace irc {

int TIdIRCUsers::IndexOf(std::string_view nick) const {
    // The scan runs for every received line; the keys sit next to each other, the records do not.
    const std::uint32_t key = NameKey(nick);
    const std::size_t count = keys_.size();
    for (std::size_t i = NextKey(keys_.data(), 0, count, key); i < count;
         i = NextKey(keys_.data(), i + 1, count, key)) {
        if (SameName(items_[i]->Nick, nick))
            return static_cast<int>(i);
    }
    return -1;
}

TIdIRCUser* TIdIRCUsers::Find(std::string_view nick) const {
    const int index = IndexOf(nick);
    return index < 0 ? nullptr : At(index);
}

TIdIRCUser* TIdIRCUsers::Acquire(std::string_view nick, std::string_view address) {
    if (TIdIRCUser* user = Find(nick)) {
        if (!address.empty() && user->Address != address)
            user->Address.assign(address);
        ++user->RefCount;
        return user;
    }
    auto user = std::make_unique<TIdIRCUser>();
    user->owner = owner_;
    user->Nick.assign(nick);
    user->Address.assign(address);
    keys_.push_back(NameKey(user->Nick));
    items_.push_back(std::move(user));
    return items_.back().get();
}

void TIdIRCUsers::Release(TIdIRCUser* user) {
    if (user == nullptr)
        return;
    if (--user->RefCount > 0)
        return;
    int index = -1;
    if (!twins_) {
        // Every name is unique, so the lookup by nick would find this very record: look for
        // the record itself, from the end, where the short-lived records of single lines are.
        for (std::size_t i = items_.size(); i-- > 0;) {
            if (items_[i].get() == user) {
                index = static_cast<int>(i);
                break;
            }
        }
    } else {
        // A record that a rename made equal to an earlier one cannot be told apart by nick; it
        // stays (with no holder) rather than taking the earlier record with it.
        index = IndexOf(user->Nick);
        if (index >= 0 && At(index) != user)
            index = -1;
    }
    if (index >= 0) {
        items_.erase(items_.begin() + index);
        keys_.erase(keys_.begin() + index);
    }
}

void TIdIRCUsers::Rename(TIdIRCUser* user, std::string_view nick) {
    const int holder = IndexOf(nick);
    if (holder >= 0 && At(holder) != user)
        twins_ = true;  // from now on two records may answer to one name
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == user) {
            user->Nick.assign(nick);
            keys_[i] = NameKey(user->Nick);
            return;
        }
    }
    if (user != nullptr)
        user->Nick.assign(nick);  // not (or no longer) in the table
}

void TIdIRCUsers::Clear() {
    items_.clear();
    keys_.clear();
    twins_ = false;
    ++generation_;
}

}  // namespace irc
