// The channel table and its records: topic, modes, key, limit and the members with their
// operator and voice flags. Every change of a record is reported through the update handler
// that the record copied from the client when it was created.
#include "irc/channels.h"

#include "irc/idirc.h"

namespace irc {

// ---- TIdIRCChannel

TIdIRCChannel::TIdIRCChannel(TIdIRC* owner, std::string name, TIdIRCOnChannelUpdate onUpdate)
    : owner(owner), Name(std::move(name)), onUpdate_(std::move(onUpdate)) {}

int TIdIRCChannel::IndexOfMember(std::string_view nick) const {
    const std::uint32_t key = NameKey(nick);
    const std::size_t count = Members.size();
    std::size_t i = 0;
    // Four keys at a time: a names list asks this for every entry, and most members differ.
    for (; i + 4 <= count; i += 4) {
        int hit = 0;
        for (std::size_t j = 0; j < 4; ++j)
            hit |= static_cast<int>(Members[i + j].Key == key);
        if (hit != 0)
            break;
    }
    for (; i < count; ++i) {
        if (Members[i].Key == key && SameName(Members[i].Nick, nick))
            return static_cast<int>(i);
    }
    return -1;
}

void TIdIRCChannel::RaiseUpdate(TIdIRCChannelUpdateType type, TIdIRCUser* user, int info) {
    if (onUpdate_)
        onUpdate_(*this, type, user, info);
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
    if (IndexOfMember(entry) >= 0)
        return;
    owner->Users.Acquire(entry, address);  // the member's lasting reference
    Members.push_back(TIdIRCMember{std::string(entry), flags});
}

void TIdIRCChannel::MemberJoined(TIdIRCUser* user) {
    if (user == nullptr || IndexOfMember(user->Nick) >= 0)
        return;
    Members.push_back(TIdIRCMember{user->Nick, 0});
    RaiseUpdate(cuJoin, user, static_cast<int>(Members.size()) - 1);
}

namespace {

// Parting, kicks and quits report the member's position first and remove it afterwards, so a
// handler still sees the member in the list.
void RemoveMember(TIdIRCChannel& channel, TIdIRCUser* user, TIdIRCChannelUpdateType type) {
    if (user == nullptr)
        return;
    const int index = channel.IndexOfMember(user->Nick);
    if (index < 0)
        return;
    channel.RaiseUpdate(type, user, index);
    // The handler may have changed the list; never erase past its end.
    if (static_cast<std::size_t>(index) < channel.Members.size()) {
        channel.Members.erase(channel.Members.begin() + index);
    }
}

}  // namespace

void TIdIRCChannel::MemberParted(TIdIRCUser* user) {
    RemoveMember(*this, user, cuPart);
}
void TIdIRCChannel::MemberKicked(TIdIRCUser* user) {
    RemoveMember(*this, user, cuKick);
}
void TIdIRCChannel::MemberQuit(TIdIRCUser* user) {
    RemoveMember(*this, user, cuQuit);
}

void TIdIRCChannel::RenameMember(TIdIRCUser* user, std::string_view newNick) {
    if (user == nullptr)
        return;
    const int index = IndexOfMember(user->Nick);
    if (index < 0)
        return;
    TIdIRCMember& member = Members[static_cast<std::size_t>(index)];
    member.Nick.assign(newNick);
    member.Key = NameKey(member.Nick);
    RaiseUpdate(cuNick, user, index);
}

namespace {

void ChangeFlags(TIdIRCChannel& channel, TIdIRCUser* user, int set, int clear) {
    if (user == nullptr)
        return;
    const int index = channel.IndexOfMember(user->Nick);
    if (index < 0)
        return;
    int& flags = channel.Members[static_cast<std::size_t>(index)].Flags;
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
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (SameName(items_[i]->Name, name))
            return static_cast<int>(i);
    }
    return -1;
}

TIdIRCChannel* TIdIRCChannels::Find(std::string_view name) const {
    const int index = IndexOf(name);
    return index < 0 ? nullptr : At(index);
}

TIdIRCChannel* TIdIRCChannels::Add(std::string_view name) {
    std::string copy(name);  // name may be the Name of the record about to be replaced
    Remove(copy);
    items_.push_back(
        std::make_unique<TIdIRCChannel>(owner_, std::move(copy), owner_->Events.OnChannelUpdate));
    return items_.back().get();
}

void TIdIRCChannels::Remove(std::string_view name) {
    const int index = IndexOf(name);
    if (index >= 0)
        items_.erase(items_.begin() + index);
}

// Index loops: a handler of the update event may add or remove channels meanwhile.
void TIdIRCChannels::RenameUser(TIdIRCUser* user, std::string_view newNick) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->RenameMember(user, newNick);
}

void TIdIRCChannels::UserQuit(TIdIRCUser* user) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->MemberQuit(user);
}

void TIdIRCChannels::Clear() {
    items_.clear();
}

}  // namespace irc
