// The watch over writes the server does not take. Writes never wait: what the network does not
// take stays in the connection's backlog. A server (or a path) that stops reading while it goes
// on talking lets that backlog stand still for ever, and nothing else would notice, since reading
// goes on. So while a backlog waits, the watch looks at it once a second, and when no byte of it
// has gone out for kStallMs the connection is given up as lost. A core: the backlog and the moment
// in, decisions out.
#pragma once

#include <cstdint>
#include <string>

#include "irc/transport.h"
#include "irc/watch.h"

namespace irc {

class WriteWatch {
  public:
    // No byte sent for this long while some wait: the connection counts as lost.
    static constexpr std::uint32_t kStallMs = 30'000;
    // How often a waiting backlog is looked at.
    static constexpr std::uint32_t kCheckMs = 1'000;
    // The note the operator reads when the connection is given up.
    static inline const std::string kGiveUpNote =
        "The server took no data for " + std::to_string(kStallMs / 1000) + " s";

    // A line was written: when some of it had to wait, the watch wants to look again. A standing
    // backlog is the looks' to give up; here the watch only notes progress.
    WatchDecision Written(const WriteBacklog& backlog, std::uint32_t now);
    // The moment asked for has come: the backlog as it stands now.
    WatchDecision Woken(const WriteBacklog& backlog, std::uint32_t now);

  private:
    // Notes the backlog at this moment: true when it has stood still for kStallMs.
    bool Stalled(const WriteBacklog& backlog, std::uint32_t now);

    bool waiting_ = false;     // a backlog was seen at the last look
    std::uint64_t taken_ = 0;  // the bytes taken by then
    std::uint32_t stillSince_ = 0;
};

}  // namespace irc
