// Client-to-client requests carried in PRIVMSG (queries) and NOTICE (replies): the split of a
// request, the automatic answers, actions, and DCC offers (reported, never connected to).
#pragma once

#include <string>
#include <string_view>

namespace irc {

class TIdIRC;
struct ParsedLine;

struct CtcpRequest {
    std::string_view Command;
    std::string_view Args;
};

// Splits the text of a request. The first character (the marker) and the last one are always
// dropped: the closing marker is assumed, not searched for.
CtcpRequest SplitCtcp(std::string_view text);

// A PRIVMSG whose text begins with the marker.
void HandleCtcpQuery(TIdIRC& client, const ParsedLine& line);
// A NOTICE whose text begins with the marker.
void HandleCtcpReply(TIdIRC& client, const ParsedLine& line);
// A DCC query's arguments from nick: raises the offer's event, if it is one of the four known
// kinds.
void HandleDcc(TIdIRC& client, const std::string& nick, std::string_view args);

}  // namespace irc
