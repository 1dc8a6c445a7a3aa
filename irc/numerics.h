// The server's numeric replies: state changes (welcome, away, names, topics, channel modes),
// the reply events, and the nick fallback while registering.
#pragma once

#include <cstdint>

namespace irc {

class TIdIRC;
struct TIdIRCUser;

// Handles the line in client's parse state as the numeric code; user is the sender's record.
void HandleNumeric(TIdIRC& client, TIdIRCUser* user, std::int32_t code);

// After a refused nick while registering: the alternative nick, then the host's choice, then
// giving up the connection.
void NickFallback(TIdIRC& client);

}  // namespace irc
