// Fuzz target for the inbound side: arbitrary received lines (the input cut at LF) through
// ParseLine and DispatchLine, with every event bound to a handler that reads its arguments, on
// one client whose tables persist from input to input. The client is connected to a transport
// that throws what it is sent away after checking it, so the automatic answers (PONG, CTCP
// replies, the nick fallback) run through the real senders and their cuts.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "irc/handover.h"
#include "irc/idirc.h"
#include "irc/transport.h"
#include "platform/tickcount.h"
#include "platform/timer.h"

namespace {

using namespace irc;

volatile std::size_t sink = 0;

void Touch(const std::string& text) {
    sink = sink + text.size() + (text.empty() ? 0 : text[0]);
}
void Touch(const TIdIRCUser* user) {
    if (user == nullptr)
        return;
    Touch(user->Nick);
    Touch(user->Address);
    Touch(user->Reason);
    sink = sink + static_cast<std::size_t>(user->RefCount);
}
void Touch(const TIdIRCChannel* channel) {
    if (channel == nullptr)
        return;
    Touch(channel->Name);
    Touch(channel->Topic);
    Touch(channel->Key);
    sink =
        sink + channel->Members.size() + channel->Modes + static_cast<std::size_t>(channel->Limit);
    for (const auto& member : channel->Members)
        Touch(member.Nick);
}
void Touch(const TIdIRCUsers& users) {
    for (int i = 0; i < users.Count(); ++i)
        Touch(users.At(i));
}

template <typename... Args>
void TouchAll(const Args&... args) {
    (Touch(args), ...);
}

void BindAll(TIdIRC& client) {
    TIdIRCEvents& e = client.Events;
    auto message = [](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& s) {
        TouchAll(u, c, s);
    };
    e.OnMessage = message;
    e.OnNotice = message;
    e.OnAction = message;
    e.OnJoin = [](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c) { TouchAll(u, c); };
    e.OnJoined = [](TIdIRC&, TIdIRCChannel* c) { Touch(c); };
    e.OnPart = [](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c) { TouchAll(u, c); };
    e.OnParted = [](TIdIRC&, TIdIRCChannel* c) { Touch(c); };
    e.OnKick = [](TIdIRC&, TIdIRCUser* u, TIdIRCUser* v, TIdIRCChannel* c) { TouchAll(u, v, c); };
    e.OnKicked = [](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c) { TouchAll(u, c); };
    e.OnNickChange = [](TIdIRC&, TIdIRCUser* u, const std::string& n) { TouchAll(u, n); };
    e.OnNickChanged = [](TIdIRC&, const std::string& n) { Touch(n); };
    e.OnTopic = [](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& n,
                   const std::string& t) { TouchAll(u, c, n, t); };
    e.OnQuit = [](TIdIRC&, TIdIRCUser* u) { Touch(u); };
    e.OnNames = [](TIdIRC&, TIdIRCUsers& users, TIdIRCChannel* c) { TouchAll(users, c); };
    e.OnInvite = [](TIdIRC&, TIdIRCUser* u, const std::string& c) { TouchAll(u, c); };
    e.OnPingPong = [](TIdIRC&) { sink = sink + 1; };
    e.OnError = [](TIdIRC&, TIdIRCUser* u, const std::string& n, const std::string& t) {
        TouchAll(u, n, t);
    };
    e.OnAway = [](TIdIRC&, TIdIRCUser* u) { Touch(u); };
    e.OnNowAway = [](TIdIRC&, const std::string& s) { Touch(s); };
    e.OnUnAway = [](TIdIRC&, const std::string& s) { Touch(s); };
    e.OnWallops = [](TIdIRC&, TIdIRCUser* u, const std::string& s) { TouchAll(u, s); };
    e.OnSystem = [](TIdIRC&, TIdIRCUser* u, std::int32_t code, const std::string& c,
                    const std::string& s) {
        TouchAll(u, c, s);
        sink = sink + static_cast<std::size_t>(code);
    };
    // Some lines are suppressed, so that the early end of a line is covered too.
    e.OnRaw = [](TIdIRC&, TIdIRCUser* u, const std::string& c, const std::string& s,
                 bool& suppress) {
        TouchAll(u, c, s);
        suppress = s.size() % 31 == 30;
    };
    auto op = [](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, TIdIRCUser* t) { TouchAll(u, c, t); };
    e.OnOp = op;
    e.OnDeop = op;
    e.OnVoice = op;
    e.OnDevoice = op;
    auto ban = [](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& m) {
        TouchAll(u, c, m);
    };
    e.OnBan = ban;
    e.OnUnban = ban;
    e.OnChannelMode = [](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& n,
                         const std::string& m) { TouchAll(u, c, n, m); };
    e.OnUserMode = [](TIdIRC&, const std::string& m) { Touch(m); };
    e.OnUserModeChanged = [](TIdIRC& s) { sink = sink + s.UserMode(); };
    e.OnInviting = [](TIdIRC&, const std::string& n, const std::string& c) { TouchAll(n, c); };
    e.OnKill = [](TIdIRC&, TIdIRCUser* u, const std::string& v, const std::string& r) {
        TouchAll(u, v, r);
    };
    e.OnUnknownCommand = [](TIdIRC&, TIdIRCUser* u, const std::string& c, const std::string& s) {
        TouchAll(u, c, s);
    };
    e.OnCTCPQuery = [](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& cmd,
                       const std::string& args, bool& suppress) {
        TouchAll(u, c, cmd, args);
        suppress = args.size() % 2 == 1;
    };
    e.OnCTCPReply = [](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& cmd,
                       const std::string& args) { TouchAll(u, c, cmd, args); };
    e.OnStateChange = [](TIdIRC& s) { sink = sink + static_cast<std::size_t>(s.State()); };
    e.OnSend = [](TIdIRC&, const std::string& s) { Touch(s); };
    e.OnReceive = [](TIdIRC&, const std::string& s) { Touch(s); };
    // Offers another nick for some refusals and none for others (which gives up the connection).
    e.OnNicksInUse = [](TIdIRC&, std::string& nick) {
        nick = nick.size() % 2 == 0 ? nick + "_" : std::string();
    };
    e.OnNoTopic = [](TIdIRC&, TIdIRCChannel* c, const std::string& s) { TouchAll(c, s); };
    e.OnDCCChat = [](TIdIRC&, const std::string& n, const std::string& ip, const std::string& p) {
        TouchAll(n, ip, p);
    };
    e.OnDCCSend = [](TIdIRC&, const std::string& n, const std::string& ip, const std::string& p,
                     const std::string& f,
                     const std::string& size) { TouchAll(n, ip, p, f, size); };
    auto resume = [](TIdIRC&, const std::string& n, const std::string& p, const std::string& f,
                     const std::string& pos) { TouchAll(n, p, f, pos); };
    e.OnDCCResume = resume;
    e.OnDCCAccept = resume;
    e.OnLinks = [](TIdIRC&, const std::string& m, const std::string& s, const std::string& h,
                   const std::string& i) { TouchAll(m, s, h, i); };
    e.OnList = [](TIdIRC&, const std::vector<std::string>& chans, std::int32_t pos, bool last) {
        sink = sink + chans.size() + static_cast<std::size_t>(pos) + last;
        if (!chans.empty())
            Touch(chans.back());
    };
    e.OnChannelUpdate = [](TIdIRCChannel& c, TIdIRCChannelUpdateType type, TIdIRCUser* u,
                           int info) {
        TouchAll(&c, u);
        sink = sink + static_cast<std::size_t>(type) + static_cast<std::size_t>(info);
        // The position or flags that the event reports must fit the record as it is now.
        if ((type == cuJoin || type == cuPart || type == cuKick || type == cuQuit ||
             type == cuNick) &&
            (info < 0 || static_cast<std::size_t>(info) >= c.Members.size())) {
            __builtin_trap();
        }
    };
}

// A connection whose server never speaks: reading waits until the client closes it, and every
// line written must be one the client may send: no CR, LF or NUL inside, at most 510 bytes.
class DiscardTransport : public Transport {
  public:
    void Open(const std::string&, int, const std::string&) override {
        std::lock_guard lock(mutex_);
        connected_ = true;
    }
    void Close() override {
        {
            std::lock_guard lock(mutex_);
            connected_ = false;
        }
        closed_.notify_all();
    }
    void WriteLine(const std::string& line) override {
        if (line.size() > 510 ||
            line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            __builtin_trap();
        Touch(line);
    }
    std::string ReadLine(const ReadSettings&) override {
        std::unique_lock lock(mutex_);
        closed_.wait(lock, [this] { return !connected_; });
        throw ConnectionClosedGracefully();
    }
    void CheckForDisconnect() override {}
    bool Connected() const override {
        std::lock_guard lock(mutex_);
        return connected_;
    }
    std::string LocalAddress() override { return "127.0.0.1"; }

  private:
    mutable std::mutex mutex_;
    std::condition_variable closed_;
    bool connected_ = false;
};

// No event loop runs here, so no moment ever comes: a keep-alive or a paced line that waits for
// one simply waits, which is all an input of a few lines can see of them.
class NeverDueTimer : public platform::Timer {
  public:
    void Start(std::int32_t, std::function<void()>) override { active_ = true; }
    void Stop() override { active_ = false; }
    bool Active() const override { return active_; }

  private:
    bool active_ = false;
};

// The reader never gets a line, so it never hands one over.
class NoHandOver : public HandOver {
  public:
    bool Run(const std::function<void()>&) override { return false; }
};

TIdIRC& Client() {
    static TIdIRC* client = [] {
        // Lives for the whole run, as the robot's client does.
        auto* made = new TIdIRC([] { return std::make_shared<DiscardTransport>(); },
                                std::make_shared<NoHandOver>());
        BindAll(*made);
        made->SetClock([] { return std::make_unique<NeverDueTimer>(); }, platform::SystemTickCount);
        made->SetNick("Parlomat");
        return made;
    }();
    // A line that made the client give up its connection (a refused nick with no other to try)
    // leaves it unconnected: connect again, so that every input runs with a connection.
    if (!client->IsConnected())
        client->ConnectToServer();
    return *client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TIdIRC& client = Client();
    // Names lists keep their records until the next connection; connect anew now and then, so
    // that a long run keeps its memory bounded. Emptying the tables by hand would leave the
    // client's own record dangling, which a reconnect renews.
    if (client.Users.Count() > 2000 || client.Channels.Count() > 200)
        client.ConnectToServer();
    if (client.CurrentNick.empty())
        client.CurrentNick = "Parlomat";
    // The nick fallback acts only while registering: let the first byte choose the state.
    client.SetState(size > 0 && (data[0] & 1) ? stRegistering : stOnline);

    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const auto end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;  // the reader drops empty lines
        client.WorkingLine.assign(line);
        client.DispatchLine();
    }
    return 0;
}
