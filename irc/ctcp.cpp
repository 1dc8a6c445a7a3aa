// Client-to-client requests: a text framed by the marker byte 1, "\x01COMMAND args\x01".
// Queries come in PRIVMSG and are answered automatically (unless the host suppresses the
// answer, or the client has replied too often lately: irc/ctcplimit.h); replies come in
// NOTICE. DCC offers are only reported: this client never connects to the address an offer
// names.
#include "irc/ctcp.h"

#include <array>
#include <string>

#include "irc/idirc.h"
#include "irc/parsedline.h"
#include "irc/userhold.h"
#include "platform/localtime.h"

namespace irc {
namespace {

enum CtcpIndex {
    ctAction,
    ctSound,
    ctPing,
    ctFinger,
    ctUserInfo,
    ctVersion,
    ctClientInfo,
    ctTime,
    ctError,
    ctDcc
};

constexpr std::array<std::string_view, 10> kCtcpTable{"ACTION",   "SOUND",   "PING",       "FINGER",
                                                      "USERINFO", "VERSION", "CLIENTINFO", "TIME",
                                                      "ERROR",    "DCC"};

enum DccIndex { dcSend, dcChat, dcResume, dcAccept };

constexpr std::array<std::string_view, 4> kDccTable{"SEND", "CHAT", "RESUME", "ACCEPT"};

// Exact comparison: a request in other letter case is not one of ours.
template <std::size_t N>
int IndexIn(const std::array<std::string_view, N>& table, std::string_view word) {
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i] == word)
            return static_cast<int>(i);
    }
    return -1;
}

// The automatic answer's text, or false when the query gets none.
bool AnswerText(const TIdIRC& client, int index, std::string_view args, std::string& text) {
    switch (index) {
        case ctPing:
            text.assign(args);
            return true;  // the query's own arguments echoed
        case ctFinger:
            text = client.Replies().Finger;
            return true;
        case ctUserInfo:
            text = client.Replies().UserInfo;
            return true;
        case ctVersion:
            text = client.Replies().Version;
            return true;
        case ctClientInfo:
            text = client.Replies().ClientInfo;
            return true;
        case ctTime:
            text = "Local time is " + platform::LocalShortDate() + " " + platform::LocalLongTime();
            return true;
        default:
            return false;
    }
}

}  // namespace

CtcpRequest SplitCtcp(std::string_view text) {
    CtcpRequest request;
    if (text.size() < 2)
        return request;  // only the marker: nothing between it and the end
    const std::string_view inner = text.substr(1, text.size() - 2);
    const auto blank = inner.find(' ');
    if (blank == std::string_view::npos) {
        request.Command = inner;
    } else {
        request.Command = inner.substr(0, blank);
        request.Args = inner.substr(blank + 1);
    }
    return request;
}

void HandleCtcpQuery(TIdIRC& client, const ParsedLine& line) {
    const CtcpRequest request = SplitCtcp(line.Param(2));
    const std::string command(request.Command);
    const std::string args(request.Args);
    const UserHold user(client.Users, line.nick, line.address);
    const int index = IndexIn(kCtcpTable, command);
    if (index == ctAction) {
        CallWhenBound(client.Events.OnAction, client, user.get(),
                      client.Channels.Find(line.Param(1)), args);
        return;
    }
    if (index == ctDcc) {
        HandleDcc(client, line.nick, args);
        return;
    }
    bool suppress = false;
    if (client.Events.OnCTCPQuery) {
        client.Events.OnCTCPQuery(client, user.get(), client.Channels.Find(line.Param(1)), command,
                                  args, suppress);
    }
    std::string answer;
    // The answer goes to the sender also when the query was sent to a channel, within the
    // limit on replies: beyond it the request is counted for the operator and not answered.
    if (!suppress && AnswerText(client, index, args, answer) && client.MayReplyToCtcp(line.nick)) {
        client.SendCtcpReply(line.nick, command, answer);
    }
}

void HandleCtcpReply(TIdIRC& client, const ParsedLine& line) {
    const CtcpRequest request = SplitCtcp(line.Param(2));
    if (request.Command == "DCC")
        return;
    const UserHold user(client.Users, line.nick, line.address);
    // Only when bound: the texts are copied for the event.
    if (client.Events.OnCTCPReply) {
        client.Events.OnCTCPReply(client, user.get(), client.Channels.Find(line.Param(1)),
                                  std::string(request.Command), std::string(request.Args));
    }
}

void HandleDcc(TIdIRC& client, const std::string& nick, std::string_view args) {
    // Every blank ends a word, so doubled blanks give empty words; only the first five count.
    std::array<std::string_view, 5> words{};
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= args.size() && count < words.size(); ++i) {
        if (i == args.size() || args[i] == ' ') {
            words[count++] = args.substr(start, i - start);
            start = i + 1;
        }
    }
    // The texts of an offer are made only when its event is bound.
    auto w = [&](std::size_t n) { return std::string(words[n]); };
    switch (IndexIn(kDccTable, words[0])) {
        case dcSend:
            if (count >= 5 && client.Events.OnDCCSend) {
                client.Events.OnDCCSend(client, nick, w(2), w(3), w(1), w(4));
            }
            break;
        case dcChat:
            if (count >= 4 && client.Events.OnDCCChat) {
                client.Events.OnDCCChat(client, nick, w(2), w(3));
            }
            break;
        case dcResume:
            if (count >= 4 && client.Events.OnDCCResume) {
                client.Events.OnDCCResume(client, nick, w(2), w(1), w(3));
            }
            break;
        case dcAccept:
            if (count >= 4 && client.Events.OnDCCAccept) {
                client.Events.OnDCCAccept(client, nick, w(2), w(1), w(3));
            }
            break;
        default:
            break;
    }
}

}  // namespace irc
