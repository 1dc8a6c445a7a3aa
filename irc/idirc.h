// TIdIRC, the IRC client component: the face the rest of the program uses, with its settings,
// events and tables. It is the protocol side of one connection: it reads the lines its
// Connection (irc/connection.h) hands over and asks the connection to send; the connection owns
// the socket, the threads, the outgoing queue and the watches. Everything here runs on the main
// thread.
//
// Where TIdIRC's members are defined:
//   idirc.cpp            construction with its seams (clock, send pace), the published settings,
//                        SetState
//   idircconnection.cpp  connect and register, close, SendRaw and the senders built on it, and
//                        what the connection reports (a line, its end, a watch giving up)
//   securelogin.cpp      the capability and SASL login while registering
//   dispatch.cpp         DispatchLine, the parse fields and the named commands
//   numerics.cpp         the numeric replies and the nick fallback while registering
//   ctcp.cpp             CTCP queries and replies, DCC offers
//   modes.cpp            mode strings applied to a channel or to our own modes
// Parts with a class of their own: the connection (connection.cpp) with its reader
// (readthread.cpp), queue (sendqueue.cpp) and watches (keepalive.cpp, writewatch.cpp); the
// tables (users.cpp, channels.cpp); the wire encoding around the connection (wireencoding.cpp);
// the split of a received line into a value (parsedline.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "irc/capnegotiation.h"
#include "irc/channels.h"
#include "irc/connection.h"
#include "irc/ctcplimit.h"
#include "irc/events.h"
#include "irc/linebuffer.h"
#include "irc/notethrottle.h"
#include "irc/parsedline.h"
#include "irc/parsefield.h"
#include "irc/sendqueue.h"
#include "irc/tlssession.h"
#include "irc/users.h"
#include "irc/wireencoding.h"
#include "platform/tickcount.h"
#include "platform/timer.h"

namespace irc {

enum ConnectionState { stDisconnecting, stDisconnected, stConnecting, stRegistering, stOnline };

enum TIdIRCUserMode : std::uint8_t {
    umInvisible = 1u << 0,      // i
    umOperator = 1u << 1,       // o
    umServerNotices = 1u << 2,  // s
    umWallops = 1u << 3,        // w
};
using TIdIRCUserModes = std::uint8_t;

// TIdMaxLineAction (maException, maSplit) comes with irc/linebuffer.h.

// Base of objects that can copy themselves from another object.
class TPersistent {
  public:
    virtual ~TPersistent() = default;
    virtual void Assign(const TPersistent& source);  // the base copies nothing
};

class TIdIRCReplies : public TPersistent {
  public:
    std::string Finger;
    std::string Version = "TIdIRC 1.061 by Orvald";
    std::string UserInfo;
    std::string ClientInfo = "TIdIRC 1.061 by Orvald Non-visual component for 32-bit IRC clients.";

    // Copies the four texts from another TIdIRCReplies; any other object changes nothing.
    void Assign(const TPersistent& source) override;
};

class Transport;  // irc/transport.h: the TCP connection seam
class HandOver;   // irc/handover.h: runs an operation on the main thread while the caller waits
class TIdIRCReadThread;

// The slots of Tokens: the prefix, the command, and the parameters P1 to P28.
inline constexpr int TokenSlots = static_cast<int>(kMaxParams) + 2;

class TIdIRC : private ConnectionSide, private ChannelTableOwner {
  public:
    // Makes the connection for one ConnectToServer; every connection gets a fresh transport.
    using TransportFactory = Connection::TransportFactory;

    TIdIRC();  // production: TCP transport, hand-over through the Qt event loop
    // With other seams: tests pass a scripted transport and a hand-over they pump themselves.
    TIdIRC(TransportFactory makeTransport, std::shared_ptr<HandOver> handOver);
    ~TIdIRC();
    TIdIRC(const TIdIRC&) = delete;
    TIdIRC& operator=(const TIdIRC&) = delete;

    // The clock of the client's own waits (pacing, keep-alive). Production uses the event loop's
    // timers and the system tick counter; tests run time by hand.
    void SetClock(platform::TimerFactory timers, platform::TickSource ticks);

    // The pace of outgoing lines, read for every line that is about to go, so that a changed
    // setting counts from the next line. Without one, every line goes out at once. Registration
    // lines, PING, PONG and QUIT never wait for it.
    void SetSendPace(std::function<SendPace()> pace);
    // Lines waiting in the outgoing queue for their turn.
    std::size_t LinesWaiting() const;
    // Drops the lines waiting in one lane of the outgoing queue (see SendPrivMsg); returns how
    // many.
    std::size_t DropQueuedLinesOf(const std::string& Lane);

    // How the calling thread waits while a connection opens (the name lookup, the connect and the
    // TLS handshake run on a thread of their own meanwhile): once, until the opening's report
    // wakes it; whatever it runs meanwhile may call the try off with CloseConnection(true).
    // Without one, the connection opens on the calling thread.
    void SetOpenWait(std::shared_ptr<OpenWait> wait) { connection_.SetOpenWait(std::move(wait)); }

    // ---- published settings (see the setters for their assignment rules)
    std::string Nick() const;  // CurrentNick while connected, else the stored value
    void SetNick(const std::string& value);
    const std::string& AltNick() const { return altNick_; }
    void SetAltNick(const std::string& value);
    const std::string& Username() const { return username_; }
    void SetUsername(const std::string& value);
    const std::string& RealName() const { return realName_; }
    void SetRealName(const std::string& value);
    const std::string& Password() const { return password_; }
    void SetPassword(const std::string& value);
    const TIdIRCReplies& Replies() const { return replies_; }
    void SetReplies(const TPersistent& value);
    TIdIRCUserModes UserMode() const { return userMode_; }
    void SetUserMode(TIdIRCUserModes value);  // ignored while connected

    // Transport settings taken from the TCP client.
    std::string Host;
    std::int32_t Port = 6667;
    std::string BoundIP;
    int MaxLineLength = 16384;
    TIdMaxLineAction MaxLineAction = maException;
    int ReadTimeout = 0;
    // TLS for the connections that follow (the production transport; never plain instead).
    TlsOptions Tls;

    // SASL PLAIN login while registering. Used when both are set and the connection is TLS, or
    // SaslWithoutTLS allows the password over plain text.
    std::string SaslAccount;
    std::string SaslPassword;
    bool SaslWithoutTLS = false;
    // "PLAIN" (account and password) or "EXTERNAL" (the client certificate of Tls, no password).
    std::string SaslMechanism = "PLAIN";
    // A login that fails or never finishes gives the connection up instead of going on without
    // the account.
    bool SaslRequired = false;

    // The encoding of the lines on the wire, taken over by the next ConnectToServer.
    TIdIRCEncoding Encoding = enUTF8;

    // ---- events
    TIdIRCEvents Events;

    // ---- runtime fields
    ConnectionState State() const { return state_; }
    void SetState(ConnectionState value);  // raises OnStateChange when the value changes
    std::string CurrentNick;
    std::string ServerName;
    // The characters that begin a channel name on this server: CHANTYPES of its 005 lines, or
    // "#&" until the server names its own (each connection starts with the default again).
    const std::string& ChannelPrefixes() const { return channelPrefixes_; }
    void SetChannelPrefixes(std::string value) { channelPrefixes_ = std::move(value); }
    static constexpr const char* kDefaultChannelPrefixes = "#&";
    // The longest nick the server takes (its NICKLEN), 0 until it has said on this connection.
    std::size_t ServerNickLength = 0;
    TIdIRCUser* OwnUser = nullptr;
    // The running reader, or none; the client forgets it when the reader has ended.
    const TIdIRCReadThread* ReaderThread() const { return connection_.Reader(); }
    TIdIRCUsers Users;
    TIdIRCChannels Channels{this};
    bool Away = false;
    std::vector<std::string> ListBuffer;
    std::int32_t ListPosition = 0;

    // Parse state of the line being handled: the received line before its split, then its parts
    // for the owner and its events, as views of the parsed value (the handlers read the value).
    std::string WorkingLine;
    ParseField SenderNick;
    ParseField SenderAddress;
    ParseField LineCommand;
    ParseField LineContent;
    std::array<ParseField, TokenSlots> Tokens;
    // The tags of the line being handled (its "@..." part, unescaped), empty without them.
    MessageTags LineTags;
    // A capability the server granted on this connection ("message-tags", "server-time").
    bool CapabilityEnabled(std::string_view name) const { return negotiation_.Enabled(name); }

    // The connection as the status line shows it: the TLS protocol ("TLSv1.3", empty for plain
    // text), the account logged in as (empty for none), and the round trip of the keep-alive's
    // last answered PING on this connection.
    std::string TlsProtocol() const;
    const std::string& LoggedInAs() const { return negotiation_.LoggedInAs(); }
    std::optional<std::uint32_t> LagMs() const { return connection_.LagMs(); }

    // ---- operations
    // Connects and registers; true once the registration lines are out. Raises what made the
    // try fail; false, raising nothing, when CloseConnection called the try off while it opened
    // (the close has told the owner already).
    bool ConnectToServer();
    void CloseConnection(bool Force = false);
    bool IsConnected() const;
    void SendRaw(const std::string& Line);
    // Lane names the conversation the text belongs to: its lines wait in that lane of the
    // outgoing queue, which takes turns with the other conversations' lanes. Without one, the
    // lines are the client's own and go ahead of every conversation.
    void SendPrivMsg(const std::string& Target, const std::string& Text,
                     const std::string& Lane = SendLanes::kOwnLane);
    void SendNotice(const std::string& Target, const std::string& Text,
                    const std::string& Lane = SendLanes::kOwnLane);
    void SendCtcpReply(const std::string& Target, const std::string& Command,
                       const std::string& Params);
    void JoinChannel(const std::string& Channel, const std::string& Key);
    void SendQuit(const std::string& Reason);
    void SendMode(const std::string& Target, const std::string& Modes, const std::string& Param);

    // ---- inbound processing (main thread, inside the hand-over)
    void ProcessReceivedLine(const std::string& line);
    // Splits WorkingLine, fills the parse state from it and handles the line.
    void DispatchLine();
    static int LookupCommand(std::string_view command);  // 0..12 or -1
    static bool IsChannelName(const std::string& text);
    // The server's word on our own modes, which the published setter refuses while connected:
    // applies a mode string to UserMode; true when that changed it (irc/modes.cpp).
    bool ApplyUserModes(std::string_view modeString);
    // After a refused nick while registering: the alternative nick, then the host's choice when
    // it has a handler, else the nicks of NickChoice; with none left, the connection is given up
    // as lost (irc/numerics.cpp).
    void NickFallback();

  private:
    std::string nick_ = "Nick";
    std::string altNick_ = "OtherNick";
    std::string username_ = "username";
    std::string realName_ = "Real name";
    std::string password_;
    TIdIRCReplies replies_;
    TIdIRCUserModes userMode_ = 0;
    ConnectionState state_ = stDisconnected;
    std::string channelPrefixes_ = kDefaultChannelPrefixes;

    // ---- what the connection reports (irc/idircconnection.cpp)
    void LineReceived(const std::string& line) override { ProcessReceivedLine(line); }
    void Ended(const std::string& why) override;
    void LineSent(const std::string& line) override;
    void WaitingChanged(std::size_t waiting) override;
    void Note(const std::string& text) override;
    void PingDue() override;
    void GaveUp(const std::string& note) override;
    // The channel table's questions.
    const TIdIRCOnChannelUpdate& ChannelUpdateHandler() const override {
        return Events.OnChannelUpdate;
    }
    TIdIRCUsers& MemberRecords() override { return Users; }

    // SendRaw into a lane of the outgoing queue.
    void SendLine(const std::string& Line, const std::string& lane);
    // Sends "<command> <target> :<text>", in several lines when one would be too long.
    void SendMessageLines(const char* command, const std::string& Target, const std::string& Text,
                          const std::string& lane);
    // The longest line that still fits when the server puts our prefix in front of it.
    std::size_t RelayedLineLimit() const;

    platform::TimerFactory timers_ = platform::MakeEventLoopTimer;
    platform::TickSource ticks_ = platform::SystemTickCount;
    Connection connection_;
    void MakeNotes();

    // ---- CTCP replies (irc/ctcp.cpp)
    friend void HandleCtcpQuery(TIdIRC& client, const ParsedLine& line);
    // True when the reply to nick may go now; a refused one is counted for the operator.
    bool MayReplyToCtcp(const std::string& nick);
    CtcpReplyLimit ctcpLimit_;
    std::unique_ptr<ThrottledNotes> ctcpNotes_;

    // ---- login while registering (irc/securelogin.cpp)
    // The line that opens the negotiation before NICK and USER, or empty for none.
    std::string BeginLogin();
    // Follows the negotiation with a received line; after the welcome, tells the owner how the
    // connection is secured and as whom we are logged in.
    void FollowLogin(const ParsedLine& line);
    // Carries out what the negotiation asked for after a line or its time limit.
    void FollowNegotiation(const CapNegotiation::Reply& reply);
    CapNegotiation negotiation_;
    std::unique_ptr<platform::Timer> negotiationTimer_;  // the negotiation's time limit
    // The connection ended: its negotiation has nothing left to wait for.
    void StopNegotiationTimer();
    // The server's standard replies (FAIL, WARN, NOTE), told to the operator at most once a
    // minute each (irc/standardreplies.h).
    std::unique_ptr<ThrottledNotes> standardNotes_;
    void NoteStandardReply(const ParsedLine& line);

    // ---- inbound internals
    // The one place that points the parse state at a parsed line.
    void PublishParseState(const ParsedLine& line);
    // Token slots that the last line filled: only those need emptying for the next line.
    std::size_t tokensUsed_ = TokenSlots;
    // The storage of the line being handled, kept between lines so that its strings keep their
    // capacity, and whether a line uses it right now.
    ParsedLine spareLine_;
    bool lineInUse_ = false;
};

}  // namespace irc
