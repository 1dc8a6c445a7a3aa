// Status texts of the connection.
#include "app/connectionstatus.h"

#include <cstdio>

namespace app {

// Both functions build their text from the values passed in and keep nothing between calls. While
// connecting or registering the host is named; disconnecting already reads as "Offline".
std::string ConnectionStatusText(const ConnectionFacts& facts) {
    switch (facts.state) {
        case irc::stConnecting:
        case irc::stRegistering:
            return "Connecting to " + facts.host;
        case irc::stOnline: {
            std::string text = "Online (" + (facts.tlsProtocol.empty() ? std::string("no TLS")
                                                                       : facts.tlsProtocol);
            if (!facts.account.empty())
                text += ", logged in as " + facts.account;
            return text + (facts.bot ? ") (bot)" : ")");
        }
        case irc::stDisconnecting:
        case irc::stDisconnected:
            break;
    }
    return "Offline";
}

std::string LagText(std::optional<std::uint32_t> lagMs) {
    if (!lagMs)
        return "Lag ?";
    char text[32];
    // Hundredths are cut off, not rounded: 1999 ms gives "Lag 1.99 s". The largest 32-bit value
    // gives 16 characters, well within the buffer.
    std::snprintf(text, sizeof text, "Lag %u.%02u s", *lagMs / 1000, (*lagMs % 1000) / 10);
    return text;
}

}  // namespace app
