// The conversation handler: what the robot does with every received line (debug log, memo line,
// an answer to a private message, "!join" from the command channel).
#pragma once

#include <cstdint>
#include <string>

#include "app/appstate.h"
#include "irc/idirc.h"

namespace app {

// What the handler needs from the main window.
class ConversationHost {
  public:
    virtual ~ConversationHost() = default;
    virtual void AppendMemoLine(const std::string& line) = 0;      // Windows-1252 bytes
    virtual void WaitWithMessages(std::int32_t milliseconds) = 0;  // keeps the window alive
    virtual irc::TIdIRC& Client() = 0;
};

// Handles one received line. Errors of its own steps end the handling of this line only: they are
// shown as one memo line ("*** " + text) and never leave the function.
void HandleReceivedLine(AppState& state, ConversationHost& host, irc::TIdIRCUser* AUser,
                        const std::string& ACommand, const std::string& AContent);

}  // namespace app
