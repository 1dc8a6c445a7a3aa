// Mode strings from MODE lines and the channel-mode reply applied to the tables: channel
// flags, key, limit, operator and voice of members, bans, and the client's own user modes
// (TIdIRC::ApplyUserModes).
#pragma once

#include <string_view>

#include "irc/parsedline.h"

namespace irc {

class TIdIRC;

// Applies modeString to the channel record of channelName (nothing when there is none). The
// parameters of the mode letters are the line's, starting at parameter firstParam; the setter is
// the record of the line's sender.
void ApplyChannelModes(TIdIRC& client, const ParsedLine& line, std::string_view channelName,
                       std::string_view modeString, int firstParam);

}  // namespace irc
