// The event log and the scripted client of inboundfixture.h.
#include "tests/irc/inboundfixture.h"

namespace inboundtest {

using namespace irc;

// Turns what an IRC client does into text lines that a test can compare, and drives that client
// without a real network. Bind puts a lambda on the client's events; each builds one line with the
// event name first and appends it to `lines`. The lambdas hold a pointer to the log, so the log
// must stay in place as long as the client can raise events. A test calls Connect, hands in server
// lines through Line, then reads the effects with log.Take, Sent, Members and RefCount.
void EventLog::Bind(TIdIRC& client) {
    TIdIRCEvents& e = client.Events;
    // A missing user or channel is logged as "-", so the columns keep their places: user bob, no
    // channel and the text "hi" give "Message|bob|-|hi". An empty text still leaves its separator
    // at the end.
    e.OnMessage = [this](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& s) {
        Add(Join(std::string("Message"), Who(u), Where(c), s));
    };
    e.OnNotice = [this](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& s) {
        Add(Join(std::string("Notice"), Who(u), Where(c), s));
    };
    e.OnAction = [this](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& s) {
        Add(Join(std::string("Action"), Who(u), Where(c), s));
    };
    e.OnJoin = [this](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c) {
        Add(Join(std::string("Join"), Who(u), Where(c)));
    };
    // Active is read while the handler runs, so the line shows the state the channel had at the
    // moment of the event.
    e.OnJoined = [this](TIdIRC&, TIdIRCChannel* c) {
        Add(Join(std::string("Joined"), Where(c),
                 std::string(c && c->Active ? "active" : "inactive")));
    };
    // The event carries no reason of its own; it is read from the user record during the call.
    e.OnPart = [this](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c) {
        Add(Join(std::string("Part"), Who(u), Where(c), u->Reason));
    };
    // Leaving adds the active state and the leave reason, so #room, inactive and with lrParted,
    // gives "Parted|#room|inactive|lrParted".
    e.OnParted = [this](TIdIRC&, TIdIRCChannel* c) {
        Add(Join(std::string("Parted"), Leaving(c)));
    };
    // The reason comes from the second user, not from the first.
    e.OnKick = [this](TIdIRC&, TIdIRCUser* u, TIdIRCUser* v, TIdIRCChannel* c) {
        Add(Join(std::string("Kick"), Who(u), Who(v), Where(c), v->Reason));
    };
    e.OnKicked = [this](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c) {
        Add(Join(std::string("Kicked"), Who(u), Leaving(c)));
    };
    e.OnNickChange = [this](TIdIRC&, TIdIRCUser* u, const std::string& n) {
        Add(Join(std::string("NickChange"), Who(u), n));
    };
    // The event passes only the old nick. The new one is read from the client, so the line also
    // shows whether CurrentNick was already changed when the event came.
    e.OnNickChanged = [this](TIdIRC& s, const std::string& old) {
        Add(Join(std::string("NickChanged"), old, s.CurrentNick));
    };
    e.OnTopic = [this](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& n,
                       const std::string& t) {
        Add(Join(std::string("Topic"), Who(u), Where(c), n, t));
    };
    e.OnQuit = [this](TIdIRC&, TIdIRCUser* u) {
        Add(Join(std::string("Quit"), Who(u), u->Reason));
    };
    // Only the number of users is logged. The address comparison tells whether the handler got the
    // client's own user table or some other list.
    e.OnNames = [this](TIdIRC& s, TIdIRCUsers& users, TIdIRCChannel* c) {
        Add(Join(std::string("Names"), Where(c), std::to_string(users.Count()),
                 std::string(&users == &s.Users ? "table" : "other")));
    };
    e.OnInvite = [this](TIdIRC&, TIdIRCUser* u, const std::string& c) {
        Add(Join(std::string("Invite"), Who(u), c));
    };
    e.OnPingPong = [this](TIdIRC&) { Add("PingPong"); };
    e.OnError = [this](TIdIRC&, TIdIRCUser* u, const std::string& n, const std::string& t) {
        Add(Join(std::string("Error"), Who(u), n, t));
    };
    e.OnAway = [this](TIdIRC&, TIdIRCUser* u) {
        Add(Join(std::string("Away"), Who(u), u->Reason));
    };
    e.OnNowAway = [this](TIdIRC&, const std::string& s) { Add(Join(std::string("NowAway"), s)); };
    e.OnUnAway = [this](TIdIRC&, const std::string& s) { Add(Join(std::string("UnAway"), s)); };
    e.OnWallops = [this](TIdIRC&, TIdIRCUser* u, const std::string& s) {
        Add(Join(std::string("Wallops"), Who(u), s));
    };
    e.OnSystem = [this](TIdIRC&, TIdIRCUser* u, std::int32_t code, const std::string& c,
                        const std::string& s) {
        Add(Join(std::string("System"), Who(u), std::to_string(code), c, s));
    };
    // logRaw is tested at each call, not when binding, so a test may switch it on after the client
    // is built. The bool reference is left as it came.
    e.OnRaw = [this](TIdIRC&, TIdIRCUser* u, const std::string& c, const std::string& s, bool&) {
        if (logRaw)
            Add(Join(std::string("Raw"), Who(u), c, s));
    };
    // Builds the handlers for the four events that share one signature. The inner lambda copies
    // `this` and the name pointer, so it stays usable after Bind returns; the name must be a
    // string literal or live as long.
    auto op = [this](const char* name) {
        return [this, name](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, TIdIRCUser* t) {
            Add(Join(std::string(name), Who(u), Where(c), Who(t)));
        };
    };
    e.OnOp = op("Op");
    e.OnDeop = op("Deop");
    e.OnVoice = op("Voice");
    e.OnDevoice = op("Devoice");
    // The same scheme as `op`, but the last column is the text from the event instead of a user.
    auto ban = [this](const char* name) {
        return [this, name](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& m) {
            Add(Join(std::string(name), Who(u), Where(c), m));
        };
    };
    e.OnBan = ban("Ban");
    e.OnUnban = ban("Unban");
    e.OnChannelMode = [this](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& n,
                             const std::string& m) {
        Add(Join(std::string("ChannelMode"), Who(u), Where(c), n, m));
    };
    e.OnUserMode = [this](TIdIRC&, const std::string& m) { Add(Join(std::string("UserMode"), m)); };
    e.OnUserModeChanged = [this](TIdIRC& s) {
        Add(Join(std::string("UserModeChanged"), std::to_string(s.UserMode())));
    };
    e.OnInviting = [this](TIdIRC&, const std::string& n, const std::string& c) {
        Add(Join(std::string("Inviting"), n, c));
    };
    e.OnKill = [this](TIdIRC&, TIdIRCUser* u, const std::string& v, const std::string& r) {
        Add(Join(std::string("Kill"), Who(u), v, r));
    };
    e.OnUnknownCommand = [this](TIdIRC&, TIdIRCUser* u, const std::string& c,
                                const std::string& s) {
        Add(Join(std::string("Unknown"), Who(u), c, s));
    };
    // The flag is not touched, so logging a query does not change what the client does with it.
    e.OnCTCPQuery = [this](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& cmd,
                           const std::string& args, bool&) {
        Add(Join(std::string("CTCPQuery"), Who(u), Where(c), cmd, args));
    };
    e.OnCTCPReply = [this](TIdIRC&, TIdIRCUser* u, TIdIRCChannel* c, const std::string& cmd,
                           const std::string& args) {
        Add(Join(std::string("CTCPReply"), Who(u), Where(c), cmd, args));
    };
    // The state is logged as its number, so expected lines depend on the order of the enum values.
    e.OnStateChange = [this](TIdIRC& s) {
        Add(Join(std::string("State"), std::to_string(s.State())));
    };
    e.OnNoTopic = [this](TIdIRC&, TIdIRCChannel* c, const std::string& s) {
        Add(Join(std::string("NoTopic"), Where(c), s));
    };
    e.OnDCCChat = [this](TIdIRC&, const std::string& n, const std::string& ip,
                         const std::string& p) { Add(Join(std::string("DCCChat"), n, ip, p)); };
    e.OnDCCSend = [this](TIdIRC&, const std::string& n, const std::string& ip, const std::string& p,
                         const std::string& f, const std::string& size) {
        Add(Join(std::string("DCCSend"), n, ip, p, f, size));
    };
    e.OnDCCResume = [this](TIdIRC&, const std::string& n, const std::string& p,
                           const std::string& f, const std::string& pos) {
        Add(Join(std::string("DCCResume"), n, p, f, pos));
    };
    e.OnDCCAccept = [this](TIdIRC&, const std::string& n, const std::string& p,
                           const std::string& f, const std::string& pos) {
        Add(Join(std::string("DCCAccept"), n, p, f, pos));
    };
    e.OnLinks = [this](TIdIRC&, const std::string& m, const std::string& s, const std::string& h,
                       const std::string& i) { Add(Join(std::string("Links"), m, s, h, i)); };
    // Logs how many entries the vector holds, not the entries: 20 entries at position 0 with more
    // to come give "List|20|0|more".
    e.OnList = [this](TIdIRC&, const std::vector<std::string>& chans, std::int32_t pos, bool last) {
        Add(Join(std::string("List"), std::to_string(chans.size()), std::to_string(pos),
                 std::string(last ? "last" : "more")));
    };
    // Unlike the other events, this one passes the channel itself first and no client. UpdateName
    // uses the type as an array index, so its name table must follow the order of the enum.
    e.OnChannelUpdate = [this](TIdIRCChannel& c, TIdIRCChannelUpdateType type, TIdIRCUser* u,
                               int info) {
        Add(Join(std::string("Update"), c.Name, std::string(UpdateName(type)), Who(u),
                 std::to_string(info)));
    };
}

InboundClient::InboundClient() {
    // network and handOver are declared before client in the class, so both exist by the time they
    // are passed here.
    client = std::make_unique<TIdIRC>(network.Factory(), handOver);
    // Set before any connection is opened, so that no wait runs on real time.
    client->SetClock(clock.Timers(), clock.Ticks());
    client->SetNick("Parlomat");
    client->SetAltNick("Parlomat_");
    // Bound last, so whatever the setters above may raise stays out of the log.
    log.Bind(*client);
}

InboundClient::~InboundClient() {
    // No reader may wait for a hand-over that nobody runs any more.
    handOver->Shutdown();
    // The handlers point into log, which is declared after client and would be destroyed before
    // it. Resetting here makes the client go while its log still exists.
    client.reset();
}

// Opens a connection and makes it the zero point for the test. With online the state is set
// directly, without any welcome line from the server.
void InboundClient::Connect(bool online) {
    client->ConnectToServer();
    if (online)
        client->SetState(stOnline);
    // Taken after the state change, so lines written by either step above count as already seen.
    // The count belongs to the newest connection and is set afresh on each Connect.
    sentSeen_ = network.Last()->Written().size();
    // Drops the events of connecting, so a test's first Take starts with its own lines.
    log.Take();
}

// Runs the dispatcher directly in the calling thread, past the fake socket and the hand-over
// queue, so events raised during dispatch are in the log on return.
void InboundClient::Line(std::string_view text) {
    client->WorkingLine = text;
    client->DispatchLine();
}

std::vector<std::string> InboundClient::Sent() {
    // Without a connection there is no last one to ask.
    if (network.Count() == 0)
        return {};
    auto written = network.Last()->Written();
    // With 3 lines seen and 5 written, the result is the last two.
    std::vector<std::string> fresh(written.begin() + static_cast<std::ptrdiff_t>(sentSeen_),
                                   written.end());
    // Moves the mark to the end, so a second call with nothing written in between returns an empty
    // list.
    sentSeen_ = written.size();
    return fresh;
}

std::vector<std::string> InboundClient::Members(std::string_view channel) const {
    const TIdIRCChannel* record = client->Channels.Find(channel);
    // A text instead of an empty list, so that a missing channel record differs from a channel
    // without members.
    if (record == nullptr)
        return {"(none)"};
    std::vector<std::string> out;
    for (const auto& member : record->Members) {
        // The flags appear as a plain number: alice with flags 1 becomes "alice:1". The order is
        // that of the record, so comparisons depend on it.
        out.push_back(member.Nick + ":" + std::to_string(member.Flags));
    }
    return out;
}

// -1 keeps "no such user" apart from a record whose count is 0.
int InboundClient::RefCount(std::string_view nick) const {
    const TIdIRCUser* user = client->Users.Find(nick);
    return user == nullptr ? -1 : user->RefCount;
}

}  // namespace inboundtest
