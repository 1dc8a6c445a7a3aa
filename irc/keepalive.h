// The watch over a quiet connection. A connection that went half-open (a laptop that slept, a NAT
// that forgot the mapping) gives no error at all: reads just wait for ever. So after a stretch
// with nothing received the connection asks the server with a PING of its own, and when still
// nothing at all arrives it is given up as dead. A core: moments in, decisions out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "irc/watch.h"

namespace irc {

class KeepAlive {
  public:
    // Silence after which the client sends its own PING.
    static constexpr std::uint32_t kQuietMs = 90'000;
    // Further silence after that PING before the connection counts as dead.
    static constexpr std::uint32_t kAnswerMs = 60'000;
    // The whole silence after which the connection counts as dead.
    static constexpr std::uint32_t kDeadMs = kQuietMs + kAnswerMs;
    // The note the operator reads when the connection is given up.
    static inline const std::string kGiveUpNote =
        "No reply from the server for " + std::to_string(kDeadMs / 1000) + " s";

    // Watching starts at once: the moment of the start counts as the last thing heard.
    WatchDecision Started(std::uint32_t now);
    // Something arrived from the server (any line at all). Called for every line, so it only
    // notes the moment; the wake-up looks at it.
    void Heard(std::uint32_t now) {
        lastHeard_ = now;
        pingSent_ = false;
    }
    // The server's PONG arrived: the first one after our PING measures the round trip.
    void Answered(std::uint32_t now);
    // The moment asked for has come.
    WatchDecision Woken(std::uint32_t now);
    // The round trip of the last PING that was answered on this connection, in ms; none yet.
    std::optional<std::uint32_t> LagMs() const { return lagMs_; }

  private:
    std::uint32_t lastHeard_ = 0;
    bool pingSent_ = false;
    std::optional<std::uint32_t> pingSentAt_;  // our PING not answered yet
    std::optional<std::uint32_t> lagMs_;
};

}  // namespace irc
