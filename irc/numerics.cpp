// The numeric replies, as one table: for each numeric (or range) the reply name that OnSystem
// carries, how its content text is composed from the line, and the effects on the client that
// come before or after the event. A numeric that is not in the table is an unknown command.
#include "irc/numerics.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "irc/idirc.h"
#include "irc/modes.h"
#include "irc/nickchoice.h"
#include "irc/parsedline.h"
#include "platform/asciicase.h"

namespace irc {
namespace {

// ---- content texts

// Parameter references of a content format: P1..P28, or one of these.
constexpr int kContent = -1;  // the line's content

const std::string& Part(const ParsedLine& line, int ref) {
    return ref == kContent ? line.content : line.Param(ref);
}

// Fills each "%s" of format with the next referenced text.
std::string Compose(const ParsedLine& line, std::string_view format,
                    const std::array<int, 7>& refs) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            out += Part(line, refs[next++]);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// 391: the server's time. Some servers put their own name in front of the time text.
std::string TimeContent(const ParsedLine& line) {
    const std::string& server = line.prefix;
    const std::string& time =
        platform::SameNameAscii(line.Param(2), server) ? line.Param(3) : line.Param(2);
    return server + " :" + time;
}

// ---- effects

using Effect = void (*)(TIdIRC&, const ParsedLine&, TIdIRCUser*);

void Welcome(TIdIRC& client, const ParsedLine& line, TIdIRCUser*) {
    client.ServerName = line.address;
    client.SetState(stOnline);
}

// The welcome names us as the server knows us, which need not be the nick we asked for: a server
// may welcome a client under its account's nick after a login, without a NICK line.
void WelcomeUnderNick(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    Welcome(client, line, user);
    const std::string& nick = line.Param(1);
    if (nick.empty() || nick == "*" || nick == client.CurrentNick)
        return;
    client.CurrentNick = nick;
    if (client.OwnUser != nullptr)
        client.Users.Rename(client.OwnUser, nick);
}

// 005: what the server supports, one TOKEN or TOKEN=VALUE per parameter between our nick and
// the closing text; "-TOKEN" takes a token back. Only the channel prefixes are kept. No event
// carries the line, so it still reaches the owner as an unknown command, as it always did.
void ServerSupports(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    constexpr std::string_view kChanTypes = "CHANTYPES";
    for (std::size_t i = 1; i + 1 < line.params.size(); ++i) {
        const std::string_view token = line.params[i];
        if (token == "-CHANTYPES") {
            client.SetChannelPrefixes(TIdIRC::kDefaultChannelPrefixes);
        } else if (token.starts_with(kChanTypes) && token.size() > kChanTypes.size() &&
                   token[kChanTypes.size()] == '=') {
            client.SetChannelPrefixes(std::string(token.substr(kChanTypes.size() + 1)));
        } else if (token == kChanTypes) {
            client.SetChannelPrefixes({});  // named without a value: no channel prefixes at all
        }
    }
    CallWhenBound(client.Events.OnUnknownCommand, client, user, line.command, line.content);
}

void MotdStarts(TIdIRC& client, const ParsedLine& /*line*/, TIdIRCUser*) {
    client.SetState(stOnline);
}

void AwayReply(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    user->Reason = line.Param(3);
    CallWhenBound(client.Events.OnAway, client, user);
}

void UnAway(TIdIRC& client, const ParsedLine& line, TIdIRCUser*) {
    client.Away = false;
    CallWhenBound(client.Events.OnUnAway, client, line.Param(2));
}

void NowAway(TIdIRC& client, const ParsedLine& line, TIdIRCUser*) {
    client.Away = true;
    CallWhenBound(client.Events.OnNowAway, client, line.Param(2));
}

// Channel lists come as 321, many 322, 323; the host gets the growing buffer in batches of 40,
// each later batch starting with the last entry of the one before.
void ListStarts(TIdIRC& client, const ParsedLine& /*line*/, TIdIRCUser*) {
    if (!client.Events.OnList)
        return;
    client.ListBuffer.clear();
    client.ListPosition = 0;
    client.Events.OnList(client, client.ListBuffer, 0, false);
}

void ListEntry(TIdIRC& client, const ParsedLine& line, TIdIRCUser*) {
    if (!client.Events.OnList)
        return;
    client.ListBuffer.push_back(line.Param(2) + ' ' + line.Param(3) + ' ' + line.Param(4));
    const auto count = static_cast<std::int32_t>(client.ListBuffer.size());
    if (count - client.ListPosition == 40) {
        client.Events.OnList(client, client.ListBuffer, client.ListPosition, false);
        client.ListPosition = count - 1;
    }
}

void ListEnds(TIdIRC& client, const ParsedLine& /*line*/, TIdIRCUser*) {
    CallWhenBound(client.Events.OnList, client, client.ListBuffer, client.ListPosition, true);
    client.ListBuffer.clear();
    client.ListPosition = 0;
}

void ChannelModesReply(TIdIRC& client, const ParsedLine& line, TIdIRCUser*) {
    const std::string& name = line.Param(2);
    if (client.Events.OnChannelMode) {  // the text is joined only for a bound handler
        client.Events.OnChannelMode(client, nullptr, client.Channels.Find(name), name,
                                    line.JoinParams(3));
    }
    ApplyChannelModes(client, line, name, line.Param(3), 4);
}

void NoTopic(TIdIRC& client, const ParsedLine& line, TIdIRCUser*) {
    TIdIRCChannel* channel = client.Channels.Find(line.Param(2));
    if (channel == nullptr)
        return;
    channel->SetTopic({});
    CallWhenBound(client.Events.OnNoTopic, client, channel, line.Param(3));
}

void TopicReply(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    TIdIRCChannel* channel = client.Channels.Find(line.Param(2));
    if (channel != nullptr)
        channel->SetTopic(line.Param(3));
    CallWhenBound(client.Events.OnTopic, client, user, channel, line.Param(2), line.Param(3));
}

void Inviting(TIdIRC& client, const ParsedLine& line, TIdIRCUser*) {
    CallWhenBound(client.Events.OnInviting, client, line.Param(2), line.Param(3));
}

// 353: the entries of a names list, split at every blank ("@" and "+" mark operators and
// voiced members); one cuNames for the whole line.
void NamesList(TIdIRC& client, const ParsedLine& line, TIdIRCUser*) {
    TIdIRCChannel* channel = client.Channels.Find(line.Param(3));
    if (channel == nullptr)
        return;
    std::string_view names = line.Param(4);
    for (;;) {
        const auto blank = names.find(' ');
        channel->AddMember(names.substr(0, blank), std::string_view());
        if (blank == std::string_view::npos)
            break;
        names.remove_prefix(blank + 1);
    }
    channel->RaiseUpdate(cuNames, nullptr, 0);
}

// The channel is looked up after OnSystem, so that a handler cannot leave us a removed record.
void NamesEnd(TIdIRC& client, const ParsedLine& line, TIdIRCUser*) {
    CallWhenBound(client.Events.OnNames, client, client.Users, client.Channels.Find(line.Param(2)));
}

void Links(TIdIRC& client, const ParsedLine& line, TIdIRCUser*) {
    if (!client.Events.OnLinks)
        return;
    const std::string& info = line.Param(4);
    const auto blank = info.find(' ');
    const std::string hops = blank == std::string::npos ? std::string() : info.substr(0, blank);
    const std::string rest = blank == std::string::npos ? info : info.substr(blank + 1);
    client.Events.OnLinks(client, line.Param(3), line.Param(2), hops, rest);
}

void ErrorReply(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    CallWhenBound(client.Events.OnError, client, user, line.command, line.content);
}

void NickRefused(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user) {
    ErrorReply(client, line, user);
    if (client.State() == stRegistering)
        client.NickFallback();
}

// 005: the longest nick the server takes, from its NICKLEN token; the nick fallback cuts its
// nicks to it.
void NoteNickLength(TIdIRC& client, const ParsedLine& line) {
    constexpr std::string_view kToken = "NICKLEN=";
    // The first parameter is our nick and the last the closing text; the tokens are between.
    for (std::size_t i = 1; i + 1 < line.params.size(); ++i) {
        const std::string_view token = line.params[i];
        if (token.substr(0, kToken.size()) != kToken)
            continue;
        std::size_t length = 0;
        const std::string_view digits = token.substr(kToken.size());
        for (const char c : digits) {
            if (c < '0' || c > '9' || length > 1000)
                return;  // not a length we can use: keep what we had
            length = length * 10 + static_cast<std::size_t>(c - '0');
        }
        if (!digits.empty() && length > 0)
            client.ServerNickLength = length;
    }
}

// ---- the table

// The reply name of rows whose OnSystem carries the numeric as it was received.
// (Told apart by its address, not its text.)
constexpr char kAsReceived[] = "<as received>";

struct NumericRow {
    int first;
    int last;
    const char* reply;   // nullptr: no OnSystem
    const char* format;  // "%s" filled from refs, in order
    std::array<int, 7> refs;
    Effect before;
    Effect after;
    std::string (*compose)(const ParsedLine&);  // instead of format, when set
};

constexpr NumericRow Row(int first, int last, const char* reply, const char* format,
                         std::initializer_list<int> refs, Effect before = nullptr,
                         Effect after = nullptr) {
    NumericRow row{first, last, reply, format, {}, before, after, nullptr};
    std::size_t i = 0;
    for (const int ref : refs)
        row.refs[i++] = ref;
    return row;
}

constexpr NumericRow Silent(int first, int last, Effect effect) {
    return NumericRow{first, last, nullptr, nullptr, {}, effect, nullptr, nullptr};
}

constexpr NumericRow kNumerics[] = {
    Row(1, 1, "WELCOME", "%s", {kContent}, WelcomeUnderNick),
    Row(2, 4, "WELCOME", "%s", {kContent}, Welcome),
    Silent(5, 5, ServerSupports),
    Row(6, 7, "MAP", "%s", {2}),
    Row(200, 206, "TRACE", "%s", {kContent}),
    Row(208, 208, "TRACE", "%s", {kContent}),
    Row(211, 216, "STATS", "%s", {kContent}),
    Row(218, 218, "STATS", "%s", {kContent}),
    Row(219, 219, "STATS", "%s %s", {2, 3}),
    Row(221, 221, "UMODE", "%s %s", {1, 2}),
    Row(241, 244, "STATS", "%s", {kContent}),
    Row(250, 255, "LUSER", "%s %s", {2, 3}),
    Row(256, 259, "ADMIN", "%s", {kContent}),
    Row(261, 261, "TRACE", "%s", {kContent}),
    Row(265, 266, "LUSER", "%s", {2}),
    Silent(301, 301, AwayReply),
    Row(302, 302, "USERHOST", "%s", {2}),
    Row(303, 303, "ISON", "%s", {2}),
    Silent(305, 305, UnAway),
    Silent(306, 306, NowAway),
    Row(307, 307, "WHOIS", "%s %s", {2, 3}),
    Row(311, 311, "WHOIS", "%s is %s@%s %s %s", {2, 3, 4, 5, 6}),
    Row(312, 312, "WHOIS", "%s is using %s %s", {2, 3, 4}),
    Row(313, 313, "WHOIS", "%s %s", {2, 3}),
    Row(314, 314, "WHOWAS", "%s was %s@%s %s %s", {2, 3, 4, 5, 6}),
    Row(315, 315, "WHO", "%s :%s", {2, 3}),
    Row(317, 317, "WHOIS", "%s has been idle %s seconds, signed on at %s", {2, 3, 4}),
    Row(318, 318, "WHOIS", "%s :%s", {2, 3}),
    Row(319, 319, "WHOIS", "%s is on %s", {2, 3}),
    Row(321, 321, "LIST", "Start of LIST", {}, ListStarts),
    Silent(322, 322, ListEntry),
    Row(323, 323, "LIST", "%s", {2}, nullptr, ListEnds),
    Silent(324, 324, ChannelModesReply),
    Row(329, 329, kAsReceived, "%s", {kContent}),
    Silent(331, 331, NoTopic),
    Silent(332, 332, TopicReply),
    Silent(341, 341, Inviting),
    Row(342, 342, "SUMMON", "%s has been summoned", {2}),
    Row(351, 351, "VERSION", "%s %s %s", {2, 3, 4}),
    // The WHO reply's parameters are target, channel, user, host, server, nick, flags, and the
    // hop count with the real name; the content reads like a line of a who listing:
    // "#room bob id@host.example srv H :0 Bob Example".
    Row(352, 352, "WHO", "%s %s %s@%s %s %s :%s", {2, 6, 3, 4, 5, 7, 8}),
    Row(353, 353, "NAMES", "%s :%s", {3, 4}, nullptr, NamesList),
    Silent(364, 364, Links),
    Row(365, 365, "LINKS", "%s %s", {2, 3}),
    Row(366, 366, "NAMES", "%s :%s", {2, 3}, nullptr, NamesEnd),
    Row(367, 367, "BANS", "%s %s", {2, 3}),
    Row(368, 368, "BANS", "%s :%s", {2, 3}),
    Row(369, 369, "WHOWAS", "%s :%s", {2, 3}),
    Row(371, 371, "INFO", "%s", {2}),
    Row(372, 372, "MOTD", "%s", {2}),
    Row(374, 374, "INFO", "%s", {2}),
    Row(375, 375, "MOTD", "%s", {2}, MotdStarts),
    Row(376, 376, "MOTD", "%s", {2}),
    Row(381, 381, "OPER", "%s", {2}),
    Row(382, 382, "REHASH", "%s :%s", {2, 3}),
    NumericRow{391, 391, "TIME", nullptr, {}, nullptr, nullptr, TimeContent},
    Row(392, 395, "USERS", "%s", {2}),
    Silent(401, 430, ErrorReply),
    Silent(431, 433, NickRefused),
    Silent(434, 502, ErrorReply),
    Row(614, 614, "WHOIS", "%s", {2}),
};

constexpr int kNoRow = 0xFF;

// Numerics have three digits on the wire; a direct index from value to row keeps the lookup
// out of the way of every MOTD and names line.
constexpr std::array<std::uint8_t, 1000> MakeRowIndex() {
    std::array<std::uint8_t, 1000> index{};
    index.fill(kNoRow);
    for (std::size_t r = 0; r < std::size(kNumerics); ++r) {
        for (int n = kNumerics[r].first; n <= kNumerics[r].last; ++n) {
            index[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(r);
        }
    }
    return index;
}

constexpr std::array<std::uint8_t, 1000> kRowIndex = MakeRowIndex();

}  // namespace

void HandleNumeric(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user, std::int32_t code) {
    if (code == 5)
        NoteNickLength(client, line);
    const int r = (code >= 0 && code < 1000) ? kRowIndex[static_cast<std::size_t>(code)] : kNoRow;
    if (r == kNoRow) {
        CallWhenBound(client.Events.OnUnknownCommand, client, user, line.command, line.content);
        return;
    }
    const NumericRow& row = kNumerics[r];
    if (row.before != nullptr)
        row.before(client, line, user);
    if (row.reply != nullptr && client.Events.OnSystem) {
        const std::string content =
            row.compose != nullptr ? row.compose(line) : Compose(line, row.format, row.refs);
        const std::string reply = row.reply == kAsReceived ? line.command : row.reply;
        client.Events.OnSystem(client, user, code, reply, content);
    }
    if (row.after != nullptr)
        row.after(client, line, user);
}

void TIdIRC::NickFallback() {
    std::string next;
    if (Events.OnNicksInUse && CurrentNick != nick_) {
        // The host chooses after the alternative nick; a nick of its own is asked for again.
        next = CurrentNick;
        if (CurrentNick == altNick_)
            Events.OnNicksInUse(*this, next);
    } else {
        next = NickChoice(nick_, altNick_, ServerNickLength).After(CurrentNick).value_or("");
    }
    if (next.empty()) {
        // A failed try like any other: the server (or an old connection of ours that it has not
        // dropped yet) may free a nick later, so the owner may try again.
        const std::string note = "The server refused every nick, the last " + CurrentNick;
        CurrentNick.clear();
        GaveUp(note);
        return;
    }
    CurrentNick = next;
    SetNick(next);  // while connected: sends NICK
}

}  // namespace irc
