// The pace after the server ended a connection for flooding: the next connections send at half
// the burst and half the rate, until one has stayed connected for an hour without such an end.
// Events in (a connection's end with its reason, a connection made), the pace out; times are tick
// values the owner passes in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "irc/sendqueue.h"

namespace irc {

// The server's reason (its ERROR line, or our own quit message) says we were sent off for
// flooding: "Excess Flood", "RecvQ exceeded", "SendQ exceeded" or any "flood", in any case.
bool IsFloodKill(std::string_view reason);

class FloodKillPace {
  public:
    // Connected for this long without a flood kill, the usual pace comes back.
    static constexpr std::uint32_t kRecoveryMs = 60u * 60u * 1000u;  // one hour

    // The server gave a reason for ending the connection (an ERROR line, a quit of our own nick).
    // True when the reason was flooding and the pace was not slow yet: the owner says so.
    bool OnServerReason(std::string_view reason);
    // A connection was made at now. True when the slow pace holds for it: the owner says so.
    bool OnConnected(std::uint32_t now);
    // The connection ended (for any reason) at now: the hour starts again with the next one.
    void OnDisconnected();
    // The pace to use at now while connected: the settings' pace, or half of it. True in
    // recovered when the hour was over just now and the usual pace is back: the owner says so.
    SendPace Adjust(const SendPace& pace, std::uint32_t now, bool* recovered = nullptr);
    bool Slow() const { return slow_; }

  private:
    bool slow_ = false;
    bool pendingKill_ = false;  // told on this connection, counts from the next one
    bool connected_ = false;
    std::uint32_t connectedAt_ = 0;
};

}  // namespace irc
