// The guard for handlers that may empty the client's tables. An event handler may call back into
// the client, and ConnectToServer clears every user and channel record; pointers into the tables
// taken before the handler ran are then gone, so code that goes on after an event asks the watch
// first. The robot's own handlers never connect while a line is handled (its answers wait in a
// queue, and it connects only from the operator's buttons and the reconnect timer), but the
// client does not rely on what its owner binds.
#pragma once

#include <cstdint>

#include "irc/users.h"

namespace irc {

class TableWatch {
  public:
    explicit TableWatch(const TIdIRCUsers& users)
        : users_(users), generation_(users.Generation()) {}

    // False once the tables were emptied after the watch began.
    bool TablesKept() const { return users_.Generation() == generation_; }

  private:
    const TIdIRCUsers& users_;
    std::uint64_t generation_;
};

}  // namespace irc
