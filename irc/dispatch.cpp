// Received lines turned into table updates, automatic answers and events: the raw hook and the
// named commands. The split of a line is irc/parsedline.cpp; numerics go to numerics.cpp, CTCP
// requests to ctcp.cpp.
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "irc/ctcp.h"
#include "irc/idirc.h"
#include "irc/modes.h"
#include "irc/numerics.h"
#include "irc/parsedline.h"
#include "irc/tablewatch.h"
#include "irc/userhold.h"

namespace irc {
namespace {

// ---- the named commands, one function each, in the order of kCommandTable

// PRIVMSG and NOTICE differ only in where a CTCP text goes and in the event they raise.
template <void (*HandleCtcp)(TIdIRC&, const ParsedLine&), TIdIRCOnMessage TIdIRCEvents::*Event>
void HandleMessage(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    const std::string& text = line.Param(2);
    if (!text.empty() && text.front() == '\x01') {
        HandleCtcp(client, line);
        return;
    }
    // The channel is looked up only for a bound handler: messages are the commonest lines.
    if (const auto& event = client.Events.*Event)
        event(client, user, client.Channels.Find(line.Param(1)), text);
}

void HandleJoin(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    const std::string& name = line.Param(1);
    if (line.nick == client.CurrentNick) {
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

void HandlePart(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    const std::string& name = line.Param(1);
    user->Reason = line.Param(2);
    TIdIRCChannel* channel = client.Channels.Find(name);
    if (line.nick == client.CurrentNick) {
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

void HandleKick(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    const std::string& name = line.Param(1);
    const std::string& victimNick = line.Param(2);
    const std::string& reason = line.Param(3);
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

void HandleMode(TIdIRC& client, const ParsedLine& line, TIdIRCUser* /*user*/) {
    const std::string& target = line.Param(1);
    const std::string& modeString = line.Param(2);
    if (TIdIRC::IsChannelName(target)) {
        if (client.Channels.IndexOf(target) < 0)
            return;
        if (client.Events.OnChannelMode) {  // the text is joined only for a bound handler
            client.Events.OnChannelMode(client, client.Users.Find(line.nick),
                                        client.Channels.Find(target), target, line.JoinParams(2));
        }
        ApplyChannelModes(client, line, target, modeString, 3);
        return;
    }
    if (target != client.CurrentNick)
        return;  // another user's modes are none of our business
    CallWhenBound(client.Events.OnUserMode, client, modeString);
    if (client.ApplyUserModes(modeString))
        CallWhenBound(client.Events.OnUserModeChanged, client);
}

void HandleNick(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    const std::string& newNick = line.Param(1);
    const TableWatch watch(client.Users);
    if (line.nick == client.CurrentNick) {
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

void HandleQuit(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    const TableWatch watch(client.Users);
    user->Reason = line.Param(1);
    CallWhenBound(client.Events.OnQuit, client, user);
    if (watch.TablesKept())
        client.Channels.UserQuit(user);
}

void HandleInvite(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    CallWhenBound(client.Events.OnInvite, client, user, line.Param(2));
}

void HandleKill(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    CallWhenBound(client.Events.OnKill, client, user, line.Param(1), line.Param(2));
}

void HandlePing(TIdIRC& client, const ParsedLine& line, TIdIRCUser* /*user*/) {
    client.SendRaw("PONG :" + line.Param(1));
    CallWhenBound(client.Events.OnPingPong, client);
}

void HandleWallops(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    CallWhenBound(client.Events.OnWallops, client, user, line.Param(1));
}

void HandleTopic(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    TIdIRCChannel* channel = client.Channels.Find(line.Param(1));
    if (channel == nullptr)
        return;
    const std::string& topic = line.Param(2);
    channel->SetTopic(topic);
    CallWhenBound(client.Events.OnTopic, client, user, channel, channel->Name, topic);
}

using CommandHandler = void (*)(TIdIRC&, const ParsedLine&, TIdIRCUser*);

struct Command {
    std::string_view word;
    CommandHandler handler;
};

// Compared exactly: a command word in other letter case is an unknown command.
constexpr std::array<Command, 13> kCommandTable{{
    {"PRIVMSG", HandleMessage<HandleCtcpQuery, &TIdIRCEvents::OnMessage>},
    {"NOTICE", HandleMessage<HandleCtcpReply, &TIdIRCEvents::OnNotice>},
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

int TIdIRC::LookupCommand(std::string_view command) {
    for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
        if (kCommandTable[i].word == command)
            return static_cast<int>(i);
    }
    return -1;
}

void TIdIRC::DispatchLine() {
    // The line's storage is kept from line to line. A line handled while a handler of another
    // one still runs (one that connected anew and ran the event loop) gets storage of its own,
    // since the handlers of the outer line still read theirs.
    std::optional<ParsedLine> nested;
    ParsedLine& line = lineInUse_ ? nested.emplace() : spareLine_;
    struct InUse {
        TIdIRC& client;
        bool before = std::exchange(client.lineInUse_, true);
        ~InUse() {
            client.lineInUse_ = before;
            // The fields are views: after a nested line they show the outer one again.
            if (before)
                client.PublishParseState(client.spareLine_);
        }
    } inUse{*this};
    ParseLineInto(WorkingLine, line);
    PublishParseState(line);
    WorkingLine.clear();  // consumed by the split
    if (line.discarded)
        return;

    // The sender's record is held for the whole line; a server or a line without prefix uses
    // the record whose nick is empty, so every event gets a user.
    const UserHold sender(Users, line.nick, line.address);
    TIdIRCUser* user = sender.get();

    if (Events.OnRaw) {
        bool suppress = false;
        Events.OnRaw(*this, user, line.command, line.content, suppress);
        if (suppress)
            return;
        // A handler may call back into the client: one that opened a new connection has emptied
        // the tables, and this line belongs to the old connection.
        if (!sender.TablesKept())
            return;
    }
    FollowLogin(line);

    if (const std::optional<std::int32_t> code = line.Numeric()) {
        HandleNumeric(*this, line, user, *code);
        return;
    }
    const int index = LookupCommand(line.command);
    if (index < 0) {
        // The answer to the keep-alive's PING: it measures the lag, and is unknown as before.
        if (line.command == "PONG")
            connection_.PongHeard();
        NoteStandardReply(line);  // FAIL, WARN and NOTE in words
        CallWhenBound(Events.OnUnknownCommand, *this, user, line.command, line.content);
        return;
    }
    kCommandTable[static_cast<std::size_t>(index)].handler(*this, line, user);
}

void TIdIRC::PublishParseState(const ParsedLine& line) {
    SenderNick.Point(line.nick);
    SenderAddress.Point(line.address);
    LineCommand.Point(line.command);
    LineContent.Point(line.content);
    LineTags = line.tags;
    Tokens[0].Point(line.prefix);
    Tokens[1].Point(line.command);
    std::size_t slot = 2;
    for (const std::string& param : line.params)
        Tokens[slot++].Point(param);
    // Only the slots the line before filled need emptying.
    const std::size_t used = slot;
    for (; slot < tokensUsed_; ++slot)
        Tokens[slot].Point({});
    tokensUsed_ = used;
}

}  // namespace irc
