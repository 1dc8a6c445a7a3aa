// The channel table and its records: topic, modes, key, limit and the members with their
// operator and voice flags. Every change of a record is reported through the update handler
// that the record copied from the client when it was created.
#include "irc/channels.h"

#include "platform/callwhenbound.h"

namespace irc {

// ---- TIdIRCChannel

TIdIRCChannel::TIdIRCChannel(std::string name, TIdIRCOnChannelUpdate onUpdate, TIdIRCUsers* users)
    : Name(std::move(name)), onUpdate_(std::move(onUpdate)), users_(users) {}

int TIdIRCChannel::IndexOfMember(std::string_view nick) const {
    const std::size_t index = Members.IndexOf(nick);
    return index == std::string_view::npos ? -1 : static_cast<int>(index);
}

void TIdIRCChannel::RaiseUpdate(TIdIRCChannelUpdateType type, TIdIRCUser* user, int info) {
    platform::CallWhenBound(onUpdate_, *this, type, user, info);
}

void TIdIRCChannel::SetTopic(std::string_view text) {
    Topic.assign(text);
    RaiseUpdate(cuTopic, nullptr, 0);
}

void TIdIRCChannel::SetModes(ChannelModes modes) {
    Modes = modes;
    RaiseUpdate(cuMode, nullptr, 0);
}

void TIdIRCChannel::SetLimit(int limit) {
    Limit = limit;
    RaiseUpdate(cuMode, nullptr, 0);
}

void TIdIRCChannel::SetKey(std::string_view key) {
    Key.assign(key);
    RaiseUpdate(cuMode, nullptr, 0);
}

// An entry of a names list: "@nick" is an operator, "+nick" voiced, and "@nick+" both. Only
// one leading mark counts, so "@+dave" is the operator "+dave".
void TIdIRCChannel::AddMember(std::string_view entry, std::string_view address) {
    int flags = 0;
    if (!entry.empty() && entry.front() == '@') {
        entry.remove_prefix(1);
        flags = mfOp;
        if (!entry.empty() && entry.back() == '+') {
            entry.remove_suffix(1);
            flags = mfOp | mfVoice;
        }
    } else if (!entry.empty() && entry.front() == '+') {
        entry.remove_prefix(1);
        flags = mfVoice;
    }
    // A trailing blank in a names list, or a lone mark, names nobody; a member without a nick
    // would also pin the servers' record (the one with the empty nick) for good.
    if (entry.empty())
        return;
    if (Members.FirstSlot(entry) != TIdIRCMembers::kNoSlot)
        return;
    if (users_ != nullptr)
        users_->Acquire(entry, address);  // the member's lasting reference
    Members.Append(TIdIRCMember{std::string(entry), flags});
}

void TIdIRCChannel::MemberJoined(TIdIRCUser* user) {
    if (user == nullptr || Members.FirstSlot(user->Nick) != TIdIRCMembers::kNoSlot)
        return;
    Members.Append(TIdIRCMember{user->Nick, 0});
    RaiseUpdate(cuJoin, user, static_cast<int>(Members.size()) - 1);
}

namespace {

// Parting, kicks and quits report the member's position first and remove it afterwards, so a
// handler still sees the member in the list.
void RemoveMember(TIdIRCChannel& channel, TIdIRCUser* user, TIdIRCChannelUpdateType type,
                  std::uint32_t nickKey) {
    if (user == nullptr)
        return;
    const auto slot = channel.Members.FirstSlot(user->Nick, nickKey);
    if (slot == TIdIRCMembers::kNoSlot)
        return;
    if (!channel.HasUpdateHandler()) {
        channel.Members.Erase(slot);  // nobody asks for the position
        return;
    }
    const std::size_t index = channel.Members.PositionOf(slot);
    channel.RaiseUpdate(type, user, static_cast<int>(index));
    // The handler may have changed the list: the member at that position goes, and none when
    // the list has become shorter.
    if (index < channel.Members.size())
        channel.Members.Erase(channel.Members.SlotAt(index));
}

std::uint32_t KeyOf(const TIdIRCUser* user) {
    return user == nullptr ? 0 : NameKey(user->Nick);
}

}  // namespace

void TIdIRCChannel::MemberParted(TIdIRCUser* user) {
    RemoveMember(*this, user, cuPart, KeyOf(user));
}
void TIdIRCChannel::MemberKicked(TIdIRCUser* user) {
    RemoveMember(*this, user, cuKick, KeyOf(user));
}
void TIdIRCChannel::MemberQuit(TIdIRCUser* user) {
    MemberQuit(user, KeyOf(user));
}
void TIdIRCChannel::MemberQuit(TIdIRCUser* user, std::uint32_t nickKey) {
    RemoveMember(*this, user, cuQuit, nickKey);
}

void TIdIRCChannel::RenameMember(TIdIRCUser* user, std::string_view newNick) {
    RenameMember(user, newNick, KeyOf(user));
}
void TIdIRCChannel::RenameMember(TIdIRCUser* user, std::string_view newNick,
                                 std::uint32_t nickKey) {
    if (user == nullptr)
        return;
    const auto slot = Members.FirstSlot(user->Nick, nickKey);
    if (slot == TIdIRCMembers::kNoSlot)
        return;
    const std::size_t index = HasUpdateHandler() ? Members.PositionOf(slot) : 0;
    Members.Rename(slot, newNick);
    RaiseUpdate(cuNick, user, static_cast<int>(index));
}

namespace {

void ChangeFlags(TIdIRCChannel& channel, TIdIRCUser* user, int set, int clear) {
    if (user == nullptr)
        return;
    const auto slot = channel.Members.FirstSlot(user->Nick);
    if (slot == TIdIRCMembers::kNoSlot)
        return;
    int& flags = channel.Members.AtSlot(slot).Flags;
    flags = (flags | set) & ~clear;
    channel.RaiseUpdate(cuUser, user, flags);
}

}  // namespace

void TIdIRCChannel::GiveOp(TIdIRCUser* user) {
    ChangeFlags(*this, user, mfOp, 0);
}
void TIdIRCChannel::TakeOp(TIdIRCUser* user) {
    ChangeFlags(*this, user, 0, mfOp);
}
void TIdIRCChannel::GiveVoice(TIdIRCUser* user) {
    ChangeFlags(*this, user, mfVoice, 0);
}
void TIdIRCChannel::TakeVoice(TIdIRCUser* user) {
    ChangeFlags(*this, user, 0, mfVoice);
}

// ---- TIdIRCChannels

int TIdIRCChannels::IndexOf(std::string_view name) const {
    const std::size_t index = items_.IndexOf(name);
    return index == std::string_view::npos ? -1 : static_cast<int>(index);
}

TIdIRCChannel* TIdIRCChannels::Find(std::string_view name) const {
    const auto slot = items_.FirstSlot(name);
    return slot == decltype(items_)::kNoSlot ? nullptr : items_.AtSlot(slot).get();
}

TIdIRCChannel* TIdIRCChannels::Add(std::string_view name) {
    std::string copy(name);  // name may be the Name of the record about to be replaced
    Remove(copy);
    auto channel =
        owner_ != nullptr
            ? std::make_unique<TIdIRCChannel>(std::move(copy), owner_->ChannelUpdateHandler(),
                                              &owner_->MemberRecords())
            : std::make_unique<TIdIRCChannel>(std::move(copy), nullptr, nullptr);
    channel->Members.SetLookup(items_.GetLookup());
    TIdIRCChannel* record = channel.get();
    items_.Append(std::move(channel));
    return record;
}

void TIdIRCChannels::Remove(std::string_view name) {
    const auto slot = items_.FirstSlot(name);
    if (slot != decltype(items_)::kNoSlot)
        items_.Erase(slot);
}

namespace {

// The key of a user's nick, worked out once for all channels of a quit or nick change, and
// again only should a handler have renamed the user on the way.
class NickKey {
  public:
    explicit NickKey(const TIdIRCUser* user) : user_(user) {
        if (user != nullptr) {
            nick_ = user->Nick;
            key_ = NameKey(nick_);
        }
    }
    std::uint32_t Get() {
        if (user_ != nullptr && user_->Nick != nick_) {
            nick_ = user_->Nick;
            key_ = NameKey(nick_);
        }
        return key_;
    }

  private:
    const TIdIRCUser* user_;
    std::string nick_;
    std::uint32_t key_ = 0;
};

}  // namespace

// Position loops: a handler of the update event may add or remove channels meanwhile.
void TIdIRCChannels::RenameUser(TIdIRCUser* user, std::string_view newNick) {
    NickKey key(user);
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->RenameMember(user, newNick, key.Get());
}

void TIdIRCChannels::UserQuit(TIdIRCUser* user) {
    NickKey key(user);
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->MemberQuit(user, key.Get());
}

void TIdIRCChannels::Clear() {
    items_.Clear();
}

void TIdIRCChannels::SetLookup(Lookup lookup) {
    items_.SetLookup(lookup);
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->Members.SetLookup(lookup);
}

}  // namespace irc
