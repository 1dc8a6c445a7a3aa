// The connection as the status line tells it at a glance: offline, connecting, online (with TLS
// and the account logged in as), and the lag of the server's answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "irc/idirc.h"

namespace app {

struct ConnectionFacts {
    irc::ConnectionState state = irc::stDisconnected;
    std::string host;
    std::string tlsProtocol;  // empty: plain text
    std::string account;      // empty: not logged in
    bool bot = false;         // the server confirmed our bot mode
};

// "Offline", "Connecting to HOST", "Online (TLSv1.3, logged in as ACCOUNT)", "Online (no TLS)",
// with " (bot)" once the server has confirmed the bot mode.
std::string ConnectionStatusText(const ConnectionFacts& facts);

// "Lag 0.25 s" from the round trip of the keep-alive's PING; "Lag ?" before one was answered.
std::string LagText(std::optional<std::uint32_t> lagMs);

}  // namespace app
