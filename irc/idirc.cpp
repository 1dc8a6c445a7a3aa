// TIdIRC's life, settings and state: construction with its seams, destruction, the assignment
// rules of the published settings and the state machine's change notification.
#include "irc/idirc.h"
#include "irc/standardreplies.h"

#include "irc/handover.h"
#include "irc/tcptransport.h"

namespace irc {

void TPersistent::Assign(const TPersistent&) {}

void TIdIRCReplies::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TIdIRCReplies*>(&source);
    if (other == nullptr || other == this)
        return;
    Finger = other->Finger;
    Version = other->Version;
    UserInfo = other->UserInfo;
    ClientInfo = other->ClientInfo;
}

TIdIRC::TIdIRC()
    : TIdIRC([this] { return std::make_shared<TcpTransport>(kConnectTimeLimitMs, Tls); },
             MakeMainThreadHandOver()) {}

TIdIRC::TIdIRC(TransportFactory makeTransport, std::shared_ptr<HandOver> handOver)
    : connection_(*this, std::move(makeTransport), std::move(handOver)) {
    MakeNotes();
}

// The operator hears of a flood when it starts and then once a minute, however long it lasts.
void TIdIRC::MakeNotes() {
    constexpr std::uint32_t kMinute = 60000;
    ctcpNotes_ = std::make_unique<ThrottledNotes>(
        kMinute, timers_, ticks_, [this](const std::string&, std::size_t count) {
            CallWhenBound(Events.OnOperatorNote, *this,
                          std::to_string(count) +
                              (count == 1 ? " CTCP request" : " CTCP requests") +
                              " not answered (flood)");
        });
    standardNotes_ = std::make_unique<ThrottledNotes>(
        kMinute, timers_, ticks_, [this](const std::string& note, std::size_t count) {
            CallWhenBound(Events.OnOperatorNote, *this,
                          count == 1 ? note : note + " (" + std::to_string(count) + " times)");
        });
}

void TIdIRC::NoteStandardReply(const ParsedLine& line) {
    if (const std::optional<std::string> note = StandardReplyNote(line))
        standardNotes_->Count(*note);
}

bool TIdIRC::MayReplyToCtcp(const std::string& nick) {
    if (ctcpLimit_.MayReply(nick, ticks_()))
        return true;
    ctcpNotes_->Count({});
    return false;
}

TIdIRC::~TIdIRC() {
    if (IsConnected())
        CloseConnection(true);
    // The connection, destroyed after this, lets its reader and its hand-overs go.
}

std::string TIdIRC::TlsProtocol() const {
    return IsConnected() ? connection_.TlsProtocol() : std::string();
}

void TIdIRC::SetClock(platform::TimerFactory timers, platform::TickSource ticks) {
    timers_ = std::move(timers);
    ticks_ = std::move(ticks);
    connection_.SetClock(timers_, ticks_);
    MakeNotes();
}

void TIdIRC::SetSendPace(std::function<SendPace()> pace) {
    connection_.SetSendPace(std::move(pace));
}

std::size_t TIdIRC::LinesWaiting() const {
    return connection_.Waiting();
}

std::size_t TIdIRC::DropQueuedLinesOf(const std::string& Lane) {
    return connection_.DropLane(Lane);
}

std::string TIdIRC::Nick() const {
    return IsConnected() ? CurrentNick : nick_;
}

void TIdIRC::SetNick(const std::string& value) {
    if (IsConnected()) {
        // The server confirms the change with a NICK line of its own; until then nothing changes.
        SendRaw("NICK " + value);
        return;
    }
    if (value != nick_)
        nick_ = value;
}

void TIdIRC::SetAltNick(const std::string& value) {
    if (value != altNick_)
        altNick_ = value;
}

void TIdIRC::SetUsername(const std::string& value) {
    if (value != username_)
        username_ = value;
}

void TIdIRC::SetRealName(const std::string& value) {
    if (value != realName_)
        realName_ = value;
}

void TIdIRC::SetPassword(const std::string& value) {
    if (value != password_)
        password_ = value;
}

void TIdIRC::SetReplies(const TPersistent& value) {
    replies_.Assign(value);
}

void TIdIRC::SetUserMode(TIdIRCUserModes value) {
    // While connected the server's MODE lines keep it; the owner cannot override them.
    if (IsConnected())
        return;
    if (value != userMode_)
        userMode_ = value;
}

void TIdIRC::SetState(ConnectionState value) {
    if (value == state_)
        return;
    state_ = value;
    CallWhenBound(Events.OnStateChange, *this);
}

}  // namespace irc
