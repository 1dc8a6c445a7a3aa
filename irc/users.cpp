// The user table: records live while something holds them (the line being handled, a kick, the
// client's own record, a member taken from a names list), counted in RefCount.
#include "irc/users.h"

namespace irc {

int TIdIRCUsers::IndexOf(std::string_view nick) const {
    const std::size_t index = items_.IndexOf(nick);
    return index == std::string_view::npos ? -1 : static_cast<int>(index);
}

TIdIRCUser* TIdIRCUsers::Find(std::string_view nick) const {
    const Table::Slot slot = items_.FirstSlot(nick);
    return slot == Table::kNoSlot ? nullptr : items_.AtSlot(slot).get();
}

TIdIRCUser* TIdIRCUsers::Acquire(std::string_view nick, std::string_view address) {
    if (TIdIRCUser* user = Find(nick)) {
        if (!address.empty() && user->Address != address)
            user->Address.assign(address);
        ++user->RefCount;
        return user;
    }
    auto user = std::make_unique<TIdIRCUser>();
    user->Nick.assign(nick);
    user->Address.assign(address);
    TIdIRCUser* record = user.get();
    items_.Append(std::move(user));
    return record;
}

TIdIRCUsers::Table::Slot TIdIRCUsers::SlotOf(const TIdIRCUser* user) const {
    // Records whose nicks compare equal share a name; the one asked for is told apart by
    // identity. Such twins are rare (a nick change onto a nick the table holds).
    return items_.FirstSlotWhere(
        user->Nick, NameKey(user->Nick),
        [user](const std::unique_ptr<TIdIRCUser>& r) { return r.get() == user; });
}

void TIdIRCUsers::Release(TIdIRCUser* user) {
    if (user == nullptr)
        return;
    if (--user->RefCount > 0)
        return;
    // A record that a rename made equal to an earlier one cannot be told apart by nick; it
    // stays (with no holder) rather than taking the earlier record with it.
    const Table::Slot slot = items_.FirstSlot(user->Nick);
    if (slot != Table::kNoSlot && items_.AtSlot(slot).get() == user)
        items_.Erase(slot);  // destroys the record
}

void TIdIRCUsers::Rename(TIdIRCUser* user, std::string_view nick) {
    if (user == nullptr)
        return;
    const Table::Slot slot = SlotOf(user);
    if (slot == Table::kNoSlot)
        user->Nick.assign(nick);  // not (or no longer) in the table
    else
        items_.Rename(slot, nick);
}

void TIdIRCUsers::Clear() {
    items_.Clear();
    ++generation_;
}

}  // namespace irc
