// Mode strings from MODE lines and the channel-mode reply applied to the tables: channel
// flags, key, limit, operator and voice of members, bans, and the client's own user modes.
#pragma once

#include <string_view>

namespace irc {

class TIdIRC;

// Applies modeString to the channel record of channelName (nothing when there is none). The
// parameters of the mode letters are taken from client.Tokens, starting at firstParamSlot;
// the setter is the record of the line's SenderNick.
void ApplyChannelModes(TIdIRC& client, std::string_view channelName, std::string_view modeString,
                       int firstParamSlot);

// Applies a user-mode string to the client's own modes; true when they changed.
bool ApplyUserModes(TIdIRC& client, std::string_view modeString);

}  // namespace irc
