// TIdIRC's side of its connection: connect and register, close, the one writer SendRaw with the
// senders that format lines for it, and what the connection reports (each received line, the
// reader's end, a watch giving up).
#include <cstring>
#include <exception>
#include <string>

#include "irc/idirc.h"
#include "irc/keepalive.h"
#include "irc/transport.h"
#include "platform/asciicase.h"

namespace irc {

namespace {

// The longest line we send, before its CR LF: servers drop clients that send longer ones.
constexpr std::size_t MaxOutgoingLine = 510;

// A server passes a message on with the sender's prefix ":nick!~user@host " in front and cuts
// what is beyond the line limit, so a message keeps room for that prefix (the host at its
// longest) or its end would be lost on the way.
constexpr std::size_t LongestHost = 63;
constexpr std::size_t PrefixMarks = 5;  // ":", "!", "~", "@" and the blank after the prefix

// A line ends at its first CR, LF or NUL: anything after it would reach the server as a line of
// its own (or cut the line there on the server's side).
std::string_view FirstLineOf(std::string_view text) {
    const std::size_t end = text.find_first_of(std::string_view("\r\n\0", 3));
    return end == std::string_view::npos ? text : text.substr(0, end);
}

std::string_view CommandWord(std::string_view line) {
    return line.substr(0, line.find(' '));
}

// Lines the server must see without delay: a keep-alive answer or probe that waits behind a
// long queue makes one side give the connection up, and a quit that waits keeps the operator
// waiting for nothing (the lines behind it are dropped anyway).
bool GoesAheadOfQueue(std::string_view command) {
    return platform::SameNameAscii(command, "PONG") || platform::SameNameAscii(command, "PING") ||
           platform::SameNameAscii(command, "QUIT");
}

}  // namespace

bool TIdIRC::IsConnected() const {
    return connection_.IsOpen();
}

bool TIdIRC::ConnectToServer() {
    if (connection_.Opening())
        throw platform::Error("A connection is being opened already.");
    if (IsConnected())
        CloseConnection(true);
    connection_.ForgetReader();
    connection_.StopWatches();
    connection_.DropQueued();
    OwnUser = nullptr;
    Channels.Clear();
    Users.Clear();
    OwnUser = Users.Acquire(nick_, "");
    CurrentNick = nick_;
    channelPrefixes_ = kDefaultChannelPrefixes;  // until this server names its own
    ServerNickLength = 0;
    SetState(stConnecting);

    // The encoding is taken over here: the conversion sits right above the connection, below the
    // line processing and below every sender, so that nothing above it sees UTF-8.
    OpenOutcome opened = connection_.Open({Host, Port, BoundIP}, Encoding);
    switch (opened.kind) {
        case OpenOutcome::CalledOff:
            return false;  // CloseConnection has closed the connection and told the owner
        case OpenOutcome::Failed:
            std::rethrow_exception(opened.error);
        case OpenOutcome::Opened:
            break;
    }
    SetState(stRegistering);
    connection_.StartWatches();

    try {
        CallWhenBound(Events.OnConnect, *this);
        ReadSettings settings;
        settings.limits.maxLineLength = MaxLineLength;
        settings.limits.action = MaxLineAction;
        settings.readTimeoutMs = ReadTimeout;
        connection_.StartReading(settings);
        if (opened.localAddressError)
            std::rethrow_exception(opened.localAddressError);
        const std::string localAddress = BoundIP.empty() ? opened.localAddress : BoundIP;
        const std::string serverField = ServerName.empty() ? localAddress : ServerName;
        // The negotiation opens before the registration lines; they go out at once all the
        // same, so a server that does not know CAP registers us as before.
        const std::string opening = BeginLogin();
        if (!opening.empty())
            SendRaw(opening);
        if (!password_.empty())
            SendRaw("PASS " + password_);
        SendRaw("NICK " + Nick());
        SendRaw("USER " + username_ + " " + localAddress + " " + serverField + " :" + realName_);
    } catch (const SocketError&) {
        throw platform::Error("IRC Connect Failed");
    }
    return true;
}

void TIdIRC::CloseConnection(bool Force) {
    if (state_ != stOnline && !Force)
        return;
    if (OwnUser != nullptr) {
        // Released once: a second forced close must not release the record again.
        Users.Release(OwnUser);
        OwnUser = nullptr;
    }
    connection_.StopWatches();
    StopNegotiationTimer();
    SetState(stDisconnecting);
    CallWhenBound(Events.OnDisconnect, *this);
    // Also calls off an opening under way.
    connection_.Close();
    connection_.DropQueued();
    SetState(stDisconnected);
    CallWhenBound(Events.OnDisconnected, *this);
}

void TIdIRC::SendRaw(const std::string& Line) {
    SendLine(Line, SendLanes::kOwnLane);
}

void TIdIRC::SendLine(const std::string& Line, const std::string& lane) {
    if (!IsConnected()) {
        CallWhenBound(Events.OnError, *this, static_cast<TIdIRCUser*>(nullptr), std::string(),
                      std::string("Not connected to server."));
        return;
    }
    const TIdIRCEncoding wireEncoding = connection_.Encoding();
    std::string_view line = FirstLineOf(Line);
    line = line.substr(0, WireFittingPrefix(line, MaxOutgoingLine, wireEncoding));
    std::string sent(line);
    const std::string_view command = CommandWord(sent);
    // Before the welcome the server reads nothing but registration, and it lets a client in only
    // when that comes quickly; while closing nothing is paced any more.
    if (state_ != stOnline || GoesAheadOfQueue(command)) {
        if (platform::SameNameAscii(command, "QUIT"))
            connection_.DropQueued();
        connection_.SendNow(sent);
        return;
    }
    connection_.Queue(std::move(sent), lane);
}

void TIdIRC::LineSent(const std::string& line) {
    // What the owner shows or logs of a sent line never holds the login password.
    CallWhenBound(Events.OnSend, *this, ShownLine(line));
}

void TIdIRC::WaitingChanged(std::size_t waiting) {
    CallWhenBound(Events.OnSendQueue, *this, waiting);
}

void TIdIRC::Note(const std::string& text) {
    CallWhenBound(Events.OnOperatorNote, *this, text);
}

void TIdIRC::SendMessageLines(const char* command, const std::string& Target,
                              const std::string& Text, const std::string& lane) {
    const std::string head = std::string(command) + " " + Target + " :";
    std::string_view rest = FirstLineOf(Text);
    const std::size_t limit = RelayedLineLimit();
    // Sizes count the bytes on the wire, where a letter may take several.
    const TIdIRCEncoding wireEncoding = connection_.Encoding();
    const std::size_t headSize = WireSize(head, wireEncoding);
    if (headSize + WireSize(rest, wireEncoding) <= limit || headSize >= limit) {
        SendLine(head + std::string(rest), lane);
        return;
    }
    const std::size_t room = limit - headSize;
    for (;;) {
        const std::size_t fits = WireFittingPrefix(rest, room, wireEncoding);
        if (fits == rest.size())
            break;
        // Break at the last blank that leaves a piece that fits; the blank itself is the break.
        // A text without such a blank is cut hard after the last letter that fits (at least one,
        // so that the text always gets shorter).
        const std::size_t blank = rest.substr(0, fits + 1).rfind(' ');
        if (blank != std::string_view::npos && blank > 0) {
            SendLine(head + std::string(rest.substr(0, blank)), lane);
            rest.remove_prefix(blank + 1);
        } else {
            const std::size_t cut = fits > 0 ? fits : 1;
            SendLine(head + std::string(rest.substr(0, cut)), lane);
            rest.remove_prefix(cut);
        }
    }
    if (!rest.empty())
        SendLine(head + std::string(rest), lane);
}

void TIdIRC::SendPrivMsg(const std::string& Target, const std::string& Text,
                         const std::string& Lane) {
    SendMessageLines("PRIVMSG", Target, Text, Lane);
}

void TIdIRC::SendNotice(const std::string& Target, const std::string& Text,
                        const std::string& Lane) {
    SendMessageLines("NOTICE", Target, Text, Lane);
}

std::size_t TIdIRC::RelayedLineLimit() const {
    const TIdIRCEncoding wireEncoding = connection_.Encoding();
    const std::size_t relayPrefix = WireSize(CurrentNick, wireEncoding) +
                                    WireSize(username_, wireEncoding) + LongestHost + PrefixMarks;
    return MaxOutgoingLine > relayPrefix ? MaxOutgoingLine - relayPrefix : 0;
}

void TIdIRC::SendCtcpReply(const std::string& Target, const std::string& Command,
                           const std::string& Params) {
    // A reply is one message between two markers: split over two notices, the first would lose
    // its closing marker and the second would arrive as a plain notice. A long echo (a PING with
    // a long argument) is therefore cut to fit instead.
    const TIdIRCEncoding wireEncoding = connection_.Encoding();
    std::string_view params = FirstLineOf(Params);
    const std::size_t fixed = std::string_view("NOTICE  :\x01 \x01").size() +
                              WireSize(Target, wireEncoding) + WireSize(Command, wireEncoding);
    const std::size_t limit = RelayedLineLimit();
    params = params.substr(
        0, WireFittingPrefix(params, limit > fixed ? limit - fixed : 0, wireEncoding));
    // In the asker's lane: many askers take turns with the conversations instead of going ahead.
    SendNotice(Target, "\x01" + Command + " " + std::string(params) + "\x01", Target);
}

void TIdIRC::JoinChannel(const std::string& Channel, const std::string& Key) {
    SendRaw(Key.empty() ? "JOIN " + Channel : "JOIN " + Channel + " " + Key);
}

void TIdIRC::SendQuit(const std::string& Reason) {
    SendRaw("QUIT :" + Reason);
}

void TIdIRC::SendMode(const std::string& Target, const std::string& Modes,
                      const std::string& Param) {
    SendRaw(Param.empty() ? "MODE " + Target + " " + Modes
                          : "MODE " + Target + " " + Modes + " " + Param);
}

void TIdIRC::ProcessReceivedLine(const std::string& line) {
    // Lines whose hand-over was still pending when the connection was closed are dropped.
    if (state_ == stDisconnected)
        return;
    WorkingLine = line;
    if (line.empty())
        return;
    // An error ends the handling of this line only; the owner hears of it before the reader
    // goes on with the next line.
    try {
        CallWhenBound(Events.OnReceive, *this, line);
        DispatchLine();
    } catch (const std::exception& error) {
        CallWhenBound(Events.OnLineError, *this, std::string(error.what()));
        throw;
    }
}

void TIdIRC::Ended(const std::string& why) {
    StopNegotiationTimer();
    // The connection is closed already: the queued lines go with it.
    CallWhenBound(Events.OnReaderEnded, *this, why);
    connection_.DropQueued();
    CallWhenBound(Events.OnConnectionLost, *this, why);
}

void TIdIRC::PingDue() {
    // Runs from a timer, where an error has nobody to go to: a PING that cannot be written
    // means the connection is gone.
    try {
        SendRaw("PING :" + (ServerName.empty() ? Host : ServerName));
    } catch (const std::exception& error) {
        GaveUp(error.what());
    }
}

void TIdIRC::GaveUp(const std::string& note) {
    CallWhenBound(Events.OnOperatorNote, *this, note);
    CloseConnection(true);
    CallWhenBound(Events.OnConnectionLost, *this, note);
}

}  // namespace irc
