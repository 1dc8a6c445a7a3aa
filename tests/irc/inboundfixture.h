// Test helpers for the inbound side of the IRC client: a client on a scripted connection whose
// every event is written into a log as one text line ("Join|bob|#room"), so that a test compares
// whole sequences of events, and a failure shows both sequences.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "irc/idirc.h"
#include "tests/support/faketransport.h"
#include "tests/support/manualclock.h"
#include "tests/support/queuehandover.h"

namespace inboundtest {

inline std::string Who(const irc::TIdIRCUser* user) {
    if (user == nullptr)
        return "-";
    return user->Nick.empty() ? "(server)" : user->Nick;
}

inline std::string Where(const irc::TIdIRCChannel* channel) {
    return channel == nullptr ? "-" : channel->Name;
}

inline const char* UpdateName(irc::TIdIRCChannelUpdateType type) {
    static const char* const names[] = {"cuMode", "cuTopic", "cuUser", "cuNames", "cuNick",
                                        "cuJoin", "cuPart",  "cuKick", "cuQuit"};
    return names[type];
}

// How a channel looks to a handler that sees it leave.
inline std::string Leaving(const irc::TIdIRCChannel* channel) {
    if (channel == nullptr)
        return "-";
    static const char* const reasons[] = {"lrNone", "lrParted", "lrKicked"};
    return channel->Name + (channel->Active ? "|active|" : "|inactive|") +
           reasons[channel->LeaveReason];
}

template <typename... Parts>
std::string Join(const Parts&... parts) {
    std::string out;
    ((out += (out.empty() ? "" : "|"), out += parts), ...);
    return out;
}

// Binds every event of the client (OnRaw only when logRaw) to lines of `lines`.
class EventLog {
  public:
    std::vector<std::string> lines;
    bool logRaw = false;

    void Bind(irc::TIdIRC& client);
    // The lines so far; the log starts afresh.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

  private:
    void Add(std::string line) { lines.push_back(std::move(line)); }
};

// A client with nick Parlomat (alternative Parlomat_) on a fake connection, events logged.
class InboundClient {
  public:
    testsupport::FakeNetwork network;
    std::shared_ptr<testsupport::QueueHandOver> handOver =
        std::make_shared<testsupport::QueueHandOver>();
    // The client's own waits (pacing, keep-alive) run on this clock: nothing fires unless a
    // test advances it.
    testsupport::ManualClock clock;
    std::unique_ptr<irc::TIdIRC> client;
    EventLog log;

    InboundClient();
    ~InboundClient();

    irc::TIdIRC& operator*() { return *client; }
    irc::TIdIRC* operator->() { return client.get(); }

    // Connects to the fake server (the registration lines are not counted as sent) and, with
    // online, takes the state a welcome would give.
    void Connect(bool online = true);
    // Hands one received line to the dispatcher, as the reader's hand-over does.
    void Line(std::string_view text);
    void Lines(std::initializer_list<std::string_view> texts) {
        for (auto text : texts)
            Line(text);
    }
    // Lines written to the server since the last call (or the connect).
    std::vector<std::string> Sent();
    // The member list of a channel as "nick:flags" texts; "(none)" when there is no record.
    std::vector<std::string> Members(std::string_view channel) const;
    // RefCount of the first user record of that nick, or -1 when there is none.
    int RefCount(std::string_view nick) const;

  private:
    std::size_t sentSeen_ = 0;
};

}  // namespace inboundtest
