// The guard for handlers that may empty the client's tables: an event handler can open a new
// connection (the robot services the message queue while it waits), and that clears every user
// and channel record. Pointers into the tables taken before the handler ran are then gone, so
// code that goes on after an event asks the watch first.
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
