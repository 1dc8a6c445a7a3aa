// Parameters of the line being handled, for the files that turn it into events (dispatch,
// numerics, CTCP). Internal to the IRC component.
#pragma once

#include <cstddef>
#include <string>

#include "irc/idirc.h"

namespace irc {

// Parameter n, counted from 1 as the protocol counts them: slot 0 of the tokens holds the
// prefix and slot 1 the command, so parameter 1 is slot 2. A parameter the line did not have is
// empty.
inline const std::string& Param(const TIdIRC& client, int n) {
    return client.Tokens[static_cast<std::size_t>(n + 1)];
}

}  // namespace irc
