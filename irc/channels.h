// The client's channel table: one record per joined channel with topic, modes and members.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "irc/nametable.h"
#include "irc/samename.h"  // SameNameCp1252: how nicks and channel names compare
#include "irc/users.h"

namespace irc {

class TIdIRCChannel;

enum TIdIRCChannelUpdateType {
    cuMode,
    cuTopic,
    cuUser,
    cuNames,
    cuNick,
    cuJoin,
    cuPart,
    cuKick,
    cuQuit
};
enum TIdIRCLeaveReason { lrNone, lrParted, lrKicked };

// Channel modes, one bit each, held in one byte.
enum ChannelMode : std::uint8_t {
    chmPrivate = 1u << 0,      // p
    chmSecret = 1u << 1,       // s
    chmInviteOnly = 1u << 2,   // i
    chmTopicLocked = 1u << 3,  // t
    chmNoOutside = 1u << 4,    // n
    chmModerated = 1u << 5,    // m
    chmLimit = 1u << 6,        // l
    chmKey = 1u << 7,          // k
};
using ChannelModes = std::uint8_t;

enum MemberFlag : int { mfOp = 1, mfVoice = 2 };

struct TIdIRCMember {
    TIdIRCMember() = default;
    TIdIRCMember(std::string nick, int flags) : Nick(std::move(nick)), Flags(flags) {}

    std::string Nick;  // changed only through the member list's Rename
    int Flags = 0;
};

struct TIdIRCMemberNaming {
    static const std::string& Name(const TIdIRCMember& member) { return member.Nick; }
    static std::string& Name(TIdIRCMember& member) { return member.Nick; }
};

// The members in the order in which they became known, found by nick.
using TIdIRCMembers = NameTable<TIdIRCMember, TIdIRCMemberNaming>;

using TIdIRCOnChannelUpdate = std::function<void(
    TIdIRCChannel& Sender, TIdIRCChannelUpdateType AUpdateType, TIdIRCUser* AUser, int AInfo)>;

// What the channel table asks of its owner, and nothing more: the table knows no client.
class ChannelTableOwner {
  public:
    virtual ~ChannelTableOwner() = default;
    // The handler that a record made now raises its updates through (empty: none).
    virtual const TIdIRCOnChannelUpdate& ChannelUpdateHandler() const = 0;
    // The user table that holds the members' records.
    virtual TIdIRCUsers& MemberRecords() = 0;
};

class TIdIRCChannel {
  public:
    // Members taken from a names list are held in users (none: not held).
    TIdIRCChannel(std::string name, TIdIRCOnChannelUpdate onUpdate, TIdIRCUsers* users);

    std::string Name;
    std::string Topic;
    ChannelModes Modes = 0;
    int Limit = 0;
    std::string Key;
    TIdIRCMembers Members;
    bool Active = false;
    TIdIRCLeaveReason LeaveReason = lrNone;

    // Position of the first member of that nick; -1 when none.
    int IndexOfMember(std::string_view nick) const;

    void SetTopic(std::string_view text);
    void SetModes(ChannelModes modes);
    void SetLimit(int limit);
    void SetKey(std::string_view key);
    void AddMember(std::string_view entry, std::string_view address);
    void MemberJoined(TIdIRCUser* user);
    void MemberParted(TIdIRCUser* user);
    void MemberKicked(TIdIRCUser* user);
    void MemberQuit(TIdIRCUser* user);
    void RenameMember(TIdIRCUser* user, std::string_view newNick);
    // The same two with NameKey(user->Nick) given, for callers that visit every channel.
    void MemberQuit(TIdIRCUser* user, std::uint32_t nickKey);
    void RenameMember(TIdIRCUser* user, std::string_view newNick, std::uint32_t nickKey);
    void GiveOp(TIdIRCUser* user);
    void TakeOp(TIdIRCUser* user);
    void GiveVoice(TIdIRCUser* user);
    void TakeVoice(TIdIRCUser* user);

    // Raises the update event copied at creation (nothing when it is empty).
    void RaiseUpdate(TIdIRCChannelUpdateType type, TIdIRCUser* user, int info);
    // Whether RaiseUpdate reaches a handler: positions that only an event reports need not be
    // worked out otherwise.
    bool HasUpdateHandler() const { return static_cast<bool>(onUpdate_); }

  private:
    TIdIRCOnChannelUpdate onUpdate_;
    TIdIRCUsers* users_;
};

class TIdIRCChannels {
  public:
    // Without an owner, records raise no updates.
    explicit TIdIRCChannels(ChannelTableOwner* owner = nullptr) : owner_(owner) {}

    int Count() const { return static_cast<int>(items_.size()); }
    TIdIRCChannel* At(int index) const { return items_[static_cast<std::size_t>(index)].get(); }

    // Position of the first record of that name (without regard to case); -1 when none.
    int IndexOf(std::string_view name) const;
    TIdIRCChannel* Find(std::string_view name) const;
    // Destroys a record of that name, then adds a new one at the end; copies the owner's
    // current update handler into it.
    TIdIRCChannel* Add(std::string_view name);
    void Remove(std::string_view name);
    void RenameUser(TIdIRCUser* user, std::string_view newNick);
    void UserQuit(TIdIRCUser* user);
    void Clear();

    // Keyed lookups (the default) or the plain scans they replace, for the channel table and
    // the member lists of its channels, present and future.
    void SetLookup(Lookup lookup);

  private:
    struct Naming {
        static const std::string& Name(const std::unique_ptr<TIdIRCChannel>& channel) {
            return channel->Name;
        }
        static std::string& Name(std::unique_ptr<TIdIRCChannel>& channel) { return channel->Name; }
    };

    ChannelTableOwner* owner_;
    NameTable<std::unique_ptr<TIdIRCChannel>, Naming> items_;
};

}  // namespace irc
