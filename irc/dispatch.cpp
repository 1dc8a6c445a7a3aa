// Received lines turned into table updates, automatic answers and events: the split of a line
// into prefix, command and parameters, the raw hook, and the named commands. Numerics go to
// numerics.cpp, CTCP requests to ctcp.cpp.
//
// A line reads
//     [":" prefix " "] command " " params
// where prefix is "nick!user@host" for a user and a server name for a server, and each
// parameter ends at a blank, except the last one when it starts with ":", which takes the rest
// of the line. Every line passes through here, so the split reuses the 30 token slots and the
// parse fields (assign keeps their capacity) and allocates nothing once they have grown.
#include <algorithm>
#include <array>
#include <string_view>

#include "irc/ctcp.h"
#include "irc/idirc.h"
#include "irc/lineparams.h"
#include "irc/modes.h"
#include "irc/numerics.h"
#include "irc/tablewatch.h"
#include "irc/userhold.h"

namespace irc {
namespace {

constexpr std::size_t kMaxRest = 512;

std::string_view CutTo512(std::string_view text) {
    return text.substr(0, std::min(text.size(), kMaxRest));
}

// The value of a numeric command: decimal digits only, at most nine of them (so it fits 32 bits);
// anything else is a named (or unknown) command.
bool NumericValue(std::string_view command, std::int32_t& value) {
    if (command.empty() || command.size() > 9)
        return false;
    std::int32_t result = 0;
    for (const char c : command) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

// ---- the named commands, one function each, in the order of kCommandTable

void HandlePrivMsg(TIdIRC& client, TIdIRCUser* user) {
    const std::string& text = Param(client, 2);
    if (!text.empty() && text.front() == '\x01') {
        HandleCtcpQuery(client);
        return;
    }
    if (client.Events.OnMessage) {
        client.Events.OnMessage(client, user, client.Channels.Find(Param(client, 1)), text);
    }
}

void HandleNotice(TIdIRC& client, TIdIRCUser* user) {
    const std::string& text = Param(client, 2);
    if (!text.empty() && text.front() == '\x01') {
        HandleCtcpReply(client);
        return;
    }
    if (client.Events.OnNotice) {
        client.Events.OnNotice(client, user, client.Channels.Find(Param(client, 1)), text);
    }
}

void HandleJoin(TIdIRC& client, TIdIRCUser* user) {
    const std::string& name = Param(client, 1);
    if (client.SenderNick == client.CurrentNick) {
        TIdIRCChannel* channel = client.Channels.Add(name);
        channel->Active = true;
        client.SendMode(name, std::string(), std::string());  // asks the server for its modes
        CallWhenBound(client.Events.OnJoined, client, channel);
        return;
    }
    TIdIRCChannel* channel = client.Channels.Find(name);
    if (channel != nullptr)
        channel->MemberJoined(user);
    CallWhenBound(client.Events.OnJoin, client, user, channel);
}

void HandlePart(TIdIRC& client, TIdIRCUser* user) {
    const std::string& name = Param(client, 1);
    user->Reason = Param(client, 2);
    TIdIRCChannel* channel = client.Channels.Find(name);
    if (client.SenderNick == client.CurrentNick) {
        if (channel != nullptr) {
            channel->Active = false;
            channel->LeaveReason = lrParted;
        }
        CallWhenBound(client.Events.OnParted, client, channel);
        client.Channels.Remove(name);
        return;
    }
    if (channel != nullptr)
        channel->MemberParted(user);
    CallWhenBound(client.Events.OnPart, client, user, channel);
}

void HandleKick(TIdIRC& client, TIdIRCUser* user) {
    const std::string& name = Param(client, 1);
    const std::string& victimNick = Param(client, 2);
    const std::string& reason = Param(client, 3);
    user->Reason = reason;
    TIdIRCChannel* channel = client.Channels.Find(name);
    if (victimNick == client.CurrentNick) {
        if (channel != nullptr) {
            channel->Active = false;
            channel->LeaveReason = lrKicked;
        }
        CallWhenBound(client.Events.OnKicked, client, user, channel);
        client.Channels.Remove(name);
        return;
    }
    UserHold victim(client.Users, victimNick, std::string_view());
    victim.get()->Reason = reason;
    CallWhenBound(client.Events.OnKick, client, user, victim.get(), channel);
    if (channel != nullptr && victim.TablesKept())
        channel->MemberKicked(victim.get());
}

void HandleMode(TIdIRC& client, TIdIRCUser* /*user*/) {
    const std::string& target = Param(client, 1);
    const std::string& modeString = Param(client, 2);
    if (TIdIRC::IsChannelName(target)) {
        if (client.Channels.IndexOf(target) < 0)
            return;
        if (client.Events.OnChannelMode) {
            // The mode string and its parameters, without the empty ones of doubled blanks.
            std::string text = modeString;
            for (int n = 3; n <= TokenSlots - 2; ++n) {
                const std::string& param = Param(client, n);
                if (!param.empty())
                    text.append(1, ' ').append(param);
            }
            client.Events.OnChannelMode(client, client.Users.Find(client.SenderNick),
                                        client.Channels.Find(target), target, text);
        }
        ApplyChannelModes(client, target, modeString, 4);
        return;
    }
    if (target != client.CurrentNick)
        return;  // another user's modes are none of our business
    CallWhenBound(client.Events.OnUserMode, client, modeString);
    if (ApplyUserModes(client, modeString))
        CallWhenBound(client.Events.OnUserModeChanged, client);
}

void HandleNick(TIdIRC& client, TIdIRCUser* user) {
    const std::string& newNick = Param(client, 1);
    const TableWatch watch(client.Users);
    if (client.SenderNick == client.CurrentNick) {
        std::string old = std::move(client.CurrentNick);
        client.CurrentNick = newNick;
        CallWhenBound(client.Events.OnNickChanged, client, old);
    } else {
        CallWhenBound(client.Events.OnNickChange, client, user, newNick);
    }
    if (!watch.TablesKept())
        return;
    client.Channels.RenameUser(user, newNick);
    client.Users.Rename(user, newNick);
}

void HandleQuit(TIdIRC& client, TIdIRCUser* user) {
    const TableWatch watch(client.Users);
    user->Reason = Param(client, 1);
    CallWhenBound(client.Events.OnQuit, client, user);
    if (watch.TablesKept())
        client.Channels.UserQuit(user);
}

void HandleInvite(TIdIRC& client, TIdIRCUser* user) {
    CallWhenBound(client.Events.OnInvite, client, user, Param(client, 2));
}

void HandleKill(TIdIRC& client, TIdIRCUser* user) {
    CallWhenBound(client.Events.OnKill, client, user, Param(client, 1), Param(client, 2));
}

void HandlePing(TIdIRC& client, TIdIRCUser* /*user*/) {
    client.SendRaw("PONG :" + Param(client, 1));
    CallWhenBound(client.Events.OnPingPong, client);
}

void HandleWallops(TIdIRC& client, TIdIRCUser* user) {
    CallWhenBound(client.Events.OnWallops, client, user, Param(client, 1));
}

void HandleTopic(TIdIRC& client, TIdIRCUser* user) {
    TIdIRCChannel* channel = client.Channels.Find(Param(client, 1));
    if (channel == nullptr)
        return;
    const std::string& topic = Param(client, 2);
    channel->SetTopic(topic);
    CallWhenBound(client.Events.OnTopic, client, user, channel, channel->Name, topic);
}

using CommandHandler = void (*)(TIdIRC&, TIdIRCUser*);

struct Command {
    std::string_view word;
    CommandHandler handler;
};

// Compared exactly: a command word in other letter case is an unknown command.
constexpr std::array<Command, 13> kCommandTable{{
    {"PRIVMSG", HandlePrivMsg},
    {"NOTICE", HandleNotice},
    {"JOIN", HandleJoin},
    {"PART", HandlePart},
    {"KICK", HandleKick},
    {"MODE", HandleMode},
    {"NICK", HandleNick},
    {"QUIT", HandleQuit},
    {"INVITE", HandleInvite},
    {"KILL", HandleKill},
    {"PING", HandlePing},
    {"WALLOPS", HandleWallops},
    {"TOPIC", HandleTopic},
}};

}  // namespace

bool TIdIRC::IsChannelName(const std::string& text) {
    if (text.empty())
        return false;
    const char c = text.front();
    return c == '!' || c == '#' || c == '&' || c == '+';
}

int TIdIRC::LookupCommand() const {
    for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
        if (kCommandTable[i].word == LineCommand)
            return static_cast<int>(i);
    }
    return -1;
}

void TIdIRC::SplitLine() {
    SenderNick.clear();
    SenderAddress.clear();
    LineCommand.clear();
    LineContent.clear();
    LineDiscarded = false;

    std::string_view line = WorkingLine;
    Tokens[0].clear();
    if (!line.empty() && line.front() == ':') {
        const auto blank = line.find(' ');
        if (blank != std::string_view::npos) {
            const std::string_view prefix = line.substr(1, blank - 1);
            Tokens[0].assign(prefix);
            line = CutTo512(line.substr(blank + 1));
            const auto bang = prefix.find('!');
            if (bang != std::string_view::npos) {
                SenderNick.assign(prefix.substr(0, bang));
                SenderAddress.assign(CutTo512(prefix.substr(bang + 1)));
            } else {
                SenderAddress.assign(prefix);
            }
        } else {
            // No blank at all: no prefix; the whole line, colon included, is what follows.
            line = CutTo512(line);
        }
    }

    // The command word; without a blank the command is empty and the whole line is content.
    const auto blank = line.find(' ');
    if (blank != std::string_view::npos) {
        LineCommand.assign(line.substr(0, blank));
        line = CutTo512(line.substr(blank + 1));
    } else {
        line = CutTo512(line);
    }
    Tokens[1].assign(LineCommand);
    LineContent.assign(line);

    std::size_t slot = 2;
    while (!line.empty()) {
        if (slot == Tokens.size()) {
            LineDiscarded = true;  // more than 28 parameters
            break;
        }
        if (line.front() == ':') {
            Tokens[slot++].assign(line.substr(1));
            break;
        }
        const auto end = line.find(' ');
        if (end == std::string_view::npos) {
            Tokens[slot++].assign(line);
            break;
        }
        Tokens[slot++].assign(line.substr(0, end));  // doubled blanks give empty parameters
        line.remove_prefix(end + 1);
    }
    const std::size_t used = slot;
    for (; slot < tokensUsed_; ++slot)
        Tokens[slot].clear();
    tokensUsed_ = used;
    WorkingLine.clear();
}

void TIdIRC::DispatchLine() {
    SplitLine();
    if (LineDiscarded)
        return;

    // The sender's record is held for the whole line; a server or a line without prefix uses
    // the record whose nick is empty, so every event gets a user.
    const UserHold sender(Users, SenderNick, SenderAddress);
    TIdIRCUser* user = sender.get();

    if (Events.OnRaw) {
        bool suppress = false;
        Events.OnRaw(*this, user, LineCommand, LineContent, suppress);
        if (suppress)
            return;
        // The robot's handler services the message queue while it waits; should the operator
        // have opened a new connection meanwhile, this line belongs to the old one.
        if (!sender.TablesKept())
            return;
    }
    FollowLogin();

    std::int32_t code = 0;
    if (NumericValue(LineCommand, code)) {
        HandleNumeric(*this, user, code);
        return;
    }
    const int index = LookupCommand();
    if (index < 0) {
        CallWhenBound(Events.OnUnknownCommand, *this, user, LineCommand, LineContent);
        return;
    }
    kCommandTable[static_cast<std::size_t>(index)].handler(*this, user);
}

}  // namespace irc
