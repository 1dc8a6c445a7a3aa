// The users the robot does not listen to for a while: a flooder, a peer taken for another robot,
// or a nick the operator silenced. Each entry runs out by itself; nicks compare without regard to
// letter case, as the server compares them, so "Ann" cannot slip past an ignored "ann".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/tickcount.h"

namespace app {

enum class IgnoreReason {
    Flood,     // more messages in a short time than the profile allows
    Robot,     // answers faster than anyone types: another robot in a loop with this one
    Operator,  // the operator asked for it
};

class IgnoreList {
  public:
    explicit IgnoreList(platform::TickSource ticks) : ticks_(std::move(ticks)) {}

    // Ignores the nick for durationMs from now, replacing an earlier entry for it.
    void Ignore(const std::string& nick, std::uint32_t durationMs, IgnoreReason reason);
    // Listens to the nick again; false when it was not ignored.
    bool StopIgnoring(const std::string& nick);
    // Why the nick is ignored now; none once its time has run out.
    std::optional<IgnoreReason> ReasonNow(const std::string& nick) const;
    bool IgnoredNow(const std::string& nick) const { return ReasonNow(nick).has_value(); }
    // Milliseconds until the nick is listened to again; 0 when it is not ignored.
    std::uint32_t RemainingMs(const std::string& nick) const;

    struct RunningEntry {
        std::string nick;  // as it was ignored
        std::uint32_t remainingMs;
        IgnoreReason reason;
    };
    // Every entry whose time has not run out, in the order of the folded nicks.
    std::vector<RunningEntry> RunningNow() const;

  private:
    struct Entry {
        std::uint32_t from;        // the tick at which ignoring began
        std::uint32_t durationMs;  // how long it lasts; tick differences wrap safely
        IgnoreReason reason;
        std::string nick;
    };
    const Entry* Running(const std::string& nick) const;

    platform::TickSource ticks_;
    std::map<std::string, Entry> entries_;  // by the folded nick
};

}  // namespace app
