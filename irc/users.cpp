// The user table: records live while something holds them (the line being handled, a kick, the
// client's own record, a member taken from a names list), counted in RefCount.
#include "irc/users.h"

#include "irc/channels.h"

namespace irc {

int TIdIRCUsers::IndexOf(std::string_view nick) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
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
    items_.push_back(std::move(user));
    return items_.back().get();
}

void TIdIRCUsers::Release(TIdIRCUser* user) {
    if (user == nullptr)
        return;
    if (--user->RefCount > 0)
        return;
    // A record that a rename made equal to an earlier one cannot be told apart by nick; it
    // stays (with no holder) rather than taking the earlier record with it.
    const int index = IndexOf(user->Nick);
    if (index >= 0 && At(index) == user) {
        items_.erase(items_.begin() + index);
    }
}

void TIdIRCUsers::Clear() {
    items_.clear();
    ++generation_;
}

}  // namespace irc
