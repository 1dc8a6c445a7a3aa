// The server's numeric replies: state changes (welcome, away, names, topics, channel modes) and
// the reply events. The nick fallback while registering is TIdIRC::NickFallback, beside them.
#pragma once

#include <cstdint>

namespace irc {

class TIdIRC;
struct ParsedLine;
struct TIdIRCUser;

// Handles the line as the numeric code; user is the sender's record.
void HandleNumeric(TIdIRC& client, const ParsedLine& line, TIdIRCUser* user, std::int32_t code);

}  // namespace irc
