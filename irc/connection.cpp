// TIdIRC's connection: connect and register, close, the one writer SendRaw with the senders that
// format lines for it, and the main-thread side of the reader (each received line, its end).
#include <atomic>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "irc/handover.h"
#include "irc/idirc.h"
#include "irc/keepalive.h"
#include "irc/readthread.h"
#include "irc/transport.h"
#include "irc/writewatch.h"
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
    return transport_ && transport_->Connected();
}

void TIdIRC::ConnectToServer() {
    if (opening_)
        throw platform::Error("A connection is being opened already.");
    if (IsConnected())
        CloseConnection(true);
    if (readerThread_) {
        // A reader of an earlier connection that is still ending must not hand its last lines
        // or its end to this connection.
        readerThread_->Stop();
        readerThread_.reset();
    }
    // Nor may the watches over an earlier connection outlive it when this one fails to open.
    keepAlive_.reset();
    writeWatch_.reset();
    DropQueuedLines();
    OwnUser = nullptr;
    Channels.Clear();
    Users.Clear();
    OwnUser = Users.Acquire(nick_, "");
    CurrentNick = nick_;
    channelPrefixes_ = kDefaultChannelPrefixes;  // until this server names its own
    ServerNickLength = 0;
    SetState(stConnecting);

    // The conversion sits right above the connection, below the line processing and below
    // every sender, so that nothing above it sees UTF-8. The reader reads through a converting
    // view of its own: the connection itself stays shared by the client and the reader, and each
    // lets go of it on its own.
    wireEncoding_ = Encoding;
    const std::shared_ptr<Transport> connection = makeTransport_();
    transport_ = std::make_shared<EncodingTransport>(connection, wireEncoding_);
    std::exception_ptr localAddressError;
    const std::string foundAddress = OpenConnection(localAddressError);
    SetState(stRegistering);
    // Watched from the first moment: a server that accepts and then never says a word is as
    // dead as one that stops answering later.
    StartKeepAlive();

    try {
        CallWhenBound(Events.OnConnect, *this);
        if (IsConnected()) {
            ReadSettings settings;
            settings.limits.maxLineLength = MaxLineLength;
            settings.limits.action = MaxLineAction;
            settings.readTimeoutMs = ReadTimeout;
            auto reader = std::make_shared<TIdIRCReadThread>(
                link_, std::make_shared<EncodingTransport>(connection, wireEncoding_), handOver_,
                settings);
            readerThread_ = reader;
            reader->Start();
        }
        if (localAddressError)
            std::rethrow_exception(localAddressError);
        const std::string localAddress = BoundIP.empty() ? foundAddress : BoundIP;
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
}

std::string TIdIRC::OpenConnection(std::exception_ptr& localAddressError) {
    struct Outcome {
        std::atomic<bool> done{false};
        std::exception_ptr error;
        std::exception_ptr localAddressError;
        std::string localAddress;
    };
    const auto outcome = std::make_shared<Outcome>();
    const auto open = [outcome, transport = transport_, host = Host, port = Port,
                       boundIp = BoundIP] {
        try {
            transport->Open(host, port, boundIp);
            // A look-up too, which may wait as long as the connect.
            if (boundIp.empty()) {
                try {
                    outcome->localAddress = transport->LocalAddress();
                } catch (...) {
                    outcome->localAddressError = std::current_exception();
                }
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
    };
    if (!openWait_) {
        open();
    } else {
        opening_ = true;
        openCalledOff_ = false;
        std::thread opener(open);
        try {
            openWait_([&outcome] { return outcome->done.load(); });
        } catch (...) {
            // The wait must not leave the opener behind with the transport.
            transport_->Close();
            opener.join();
            opening_ = false;
            throw;
        }
        opener.join();
        opening_ = false;
        if (openCalledOff_) {
            // CloseConnection has closed the connection and told the owner already.
            throw ConnectCalledOff();
        }
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    localAddressError = outcome->localAddressError;
    return outcome->localAddress;
}

void TIdIRC::CloseConnection(bool Force) {
    if (state_ != stOnline && !Force)
        return;
    if (opening_)
        openCalledOff_ = true;  // the close below ends the open under way
    if (OwnUser != nullptr) {
        // Released once: a second forced close must not release the record again.
        Users.Release(OwnUser);
        OwnUser = nullptr;
    }
    keepAlive_.reset();
    writeWatch_.reset();
    if (negotiationTimer_)
        negotiationTimer_->Stop();
    SetState(stDisconnecting);
    CallWhenBound(Events.OnDisconnect, *this);
    if (readerThread_)
        readerThread_->Stop();
    if (transport_)
        transport_->Close();
    DropQueuedLines();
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
    std::string_view line = FirstLineOf(Line);
    line = line.substr(0, WireFittingPrefix(line, MaxOutgoingLine, wireEncoding_));
    std::string sent(line);
    const std::string_view command = CommandWord(sent);
    // Before the welcome the server reads nothing but registration, and it lets a client in only
    // when that comes quickly; while closing nothing is paced any more.
    if (state_ != stOnline || GoesAheadOfQueue(command)) {
        if (platform::SameNameAscii(command, "QUIT"))
            DropQueuedLines();
        WriteLineNow(sent);
        return;
    }
    sendQueue_->Add(std::move(sent), lane);
}

void TIdIRC::WriteLineNow(const std::string& line) {
    // A queued line's turn may come after the connection is gone.
    if (!IsConnected())
        throw platform::Error("Not connected to server.");
    transport_->WriteLine(line);
    if (writeWatch_)
        writeWatch_->Written();
    // What the owner shows or logs of a sent line never holds the login password.
    CallWhenBound(Events.OnSend, *this, ShownLine(line));
}

void TIdIRC::DropQueuedLines() {
    NoteUnsentLines(sendQueue_->Clear());
}

void TIdIRC::NoteUnsentLines(std::size_t count) {
    if (count == 0)
        return;
    CallWhenBound(
        Events.OnOperatorNote, *this,
        std::to_string(count) + (count == 1 ? " queued line not sent" : " queued lines not sent"));
}

void TIdIRC::SendMessageLines(const char* command, const std::string& Target,
                              const std::string& Text, const std::string& lane) {
    const std::string head = std::string(command) + " " + Target + " :";
    std::string_view rest = FirstLineOf(Text);
    const std::size_t limit = RelayedLineLimit();
    // Sizes count the bytes on the wire, where a letter may take several.
    const std::size_t headSize = WireSize(head, wireEncoding_);
    if (headSize + WireSize(rest, wireEncoding_) <= limit || headSize >= limit) {
        SendLine(head + std::string(rest), lane);
        return;
    }
    const std::size_t room = limit - headSize;
    for (;;) {
        const std::size_t fits = WireFittingPrefix(rest, room, wireEncoding_);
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
    const std::size_t relayPrefix = WireSize(CurrentNick, wireEncoding_) +
                                    WireSize(username_, wireEncoding_) + LongestHost + PrefixMarks;
    return MaxOutgoingLine > relayPrefix ? MaxOutgoingLine - relayPrefix : 0;
}

void TIdIRC::SendCtcpReply(const std::string& Target, const std::string& Command,
                           const std::string& Params) {
    // A reply is one message between two markers: split over two notices, the first would lose
    // its closing marker and the second would arrive as a plain notice. A long echo (a PING with
    // a long argument) is therefore cut to fit instead.
    std::string_view params = FirstLineOf(Params);
    const std::size_t fixed = std::string_view("NOTICE  :\x01 \x01").size() +
                              WireSize(Target, wireEncoding_) + WireSize(Command, wireEncoding_);
    const std::size_t limit = RelayedLineLimit();
    params = params.substr(
        0, WireFittingPrefix(params, limit > fixed ? limit - fixed : 0, wireEncoding_));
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
    if (keepAlive_)
        keepAlive_->Heard();  // an empty line is a sign of life too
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

void TIdIRC::ReaderEnded(const TIdIRCReadThread* reader, const std::string& reason) {
    if (readerThread_.get() != reader)
        return;  // an older reader, replaced or stopped
    // A stop that CloseConnection asked for is no news to the owner.
    const bool tell = !reader->StopRequested();
    readerThread_.reset();
    if (!tell)
        return;
    // Nothing more is read on this connection, so there is nothing left to watch.
    keepAlive_.reset();
    if (negotiationTimer_)
        negotiationTimer_->Stop();
    if (!IsConnected())
        writeWatch_.reset();
    CallWhenBound(Events.OnReaderEnded, *this, reason);
    // A lost connection takes the queued lines with it. A reader that ended on a line too long
    // leaves the connection open, and the queue goes on sending.
    if (!IsConnected())
        DropQueuedLines();
    CallWhenBound(Events.OnConnectionLost, *this, reason);
}

void TIdIRC::StartKeepAlive() {
    KeepAlive::Actions actions;
    actions.sendPing = [this] { SendKeepAlivePing(); };
    actions.giveUp = [this] { GiveUpConnection(KeepAlive::kGiveUpNote); };
    keepAlive_ = std::make_unique<KeepAlive>(timers_(), ticks_, std::move(actions));

    WriteWatch::Actions watch;
    watch.backlog = [this] { return transport_ ? transport_->Backlog() : WriteBacklog{}; };
    watch.giveUp = [this] { GiveUpConnection(WriteWatch::kGiveUpNote); };
    writeWatch_ = std::make_unique<WriteWatch>(timers_(), ticks_, std::move(watch));
}

void TIdIRC::SendKeepAlivePing() {
    // Runs from a timer, where an error has nobody to go to: a PING that cannot be written
    // means the connection is gone.
    try {
        SendRaw("PING :" + (ServerName.empty() ? Host : ServerName));
    } catch (const std::exception& error) {
        GiveUpConnection(error.what());
    }
}

void TIdIRC::GiveUpConnection(const std::string& note) {
    CallWhenBound(Events.OnOperatorNote, *this, note);
    CloseConnection(true);
    CallWhenBound(Events.OnConnectionLost, *this, note);
}

}  // namespace irc
