// TIdIRC's life, settings and state: construction with its seams, destruction, the assignment
// rules of the published settings and the state machine's change notification.
#include "irc/idirc.h"

#include "irc/handover.h"
#include "irc/keepalive.h"
#include "irc/readthread.h"
#include "irc/tcptransport.h"
#include "irc/writewatch.h"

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
    : TIdIRC(
          [this] {
              return std::make_shared<TcpTransport>(TcpTransport::DefaultConnectTimeoutMs, Tls);
          },
          MakeMainThreadHandOver()) {}

TIdIRC::TIdIRC(TransportFactory makeTransport, std::shared_ptr<HandOver> handOver)
    : makeTransport_(std::move(makeTransport)),
      handOver_(std::move(handOver)),
      link_(std::make_shared<ClientLink>(this)) {
    SendQueue::Hooks hooks;
    hooks.write = [this](const std::string& line) { WriteLineNow(line); };
    hooks.waitingChanged = [this](std::size_t waiting) {
        CallWhenBound(Events.OnSendQueue, *this, waiting);
    };
    hooks.writeFailed = [this](std::size_t lost) { NoteUnsentLines(lost); };
    sendQueue_ = std::make_unique<SendQueue>(timers_, ticks_, std::move(hooks));
}

TIdIRC::~TIdIRC() {
    if (IsConnected())
        CloseConnection(true);
    keepAlive_.reset();
    writeWatch_.reset();
    // A reader that is still ending (the server closed, or a line was too long) must not come
    // back to this object; hand-overs still queued see alive cleared and do nothing.
    if (readerThread_)
        readerThread_->Stop();
    link_->alive = false;
}

void TIdIRC::SetClock(platform::TimerFactory timers, platform::TickSource ticks) {
    timers_ = std::move(timers);
    ticks_ = std::move(ticks);
    sendQueue_->SetClock(timers_, ticks_);
}

void TIdIRC::SetSendPace(std::function<SendPace()> pace) {
    sendQueue_->SetPace(std::move(pace));
}

std::size_t TIdIRC::LinesWaiting() const {
    return sendQueue_->Waiting();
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
