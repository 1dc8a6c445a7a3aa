// Who is to be ignored for what they send: a user who floods the robot with private messages,
// and a peer that answers every answer faster than anyone types (another robot: two robots that
// answer everything would talk to each other for ever). Events in (a message arrived, an answer
// went out, on tick values the caller passes), a verdict out; the conversation carries it out.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "app/ignorelist.h"

namespace app {

// The flood limits of the profile: more than `messages` within `seconds` is a flood, ignored for
// `ignoreSeconds`. Messages 0 turns both rules off: the robot then ignores nobody by itself.
struct FloodLimits {
    std::int32_t messages = 5;
    std::int32_t seconds = 10;
    std::int32_t ignoreSeconds = 60;
};

struct IgnoreVerdict {
    IgnoreReason reason;
    std::uint32_t durationMs;
    std::string memoLine;  // what the operator reads, "*** " in front
    bool operator==(const IgnoreVerdict&) const = default;
};

class FloodGuard {
  public:
    // A message within this time after the robot's answer was not typed by a person who read it.
    static constexpr std::uint32_t kQuickReplyMs = 1000;
    // So many quick replies in a row make a robot.
    static constexpr int kQuickRepliesForRobot = 5;
    static constexpr std::uint32_t kRobotIgnoreMs = 10 * 60 * 1000;

    // A private message from nick arrived at now; a verdict when nick is to be ignored for it.
    std::optional<IgnoreVerdict> MessageArrived(const std::string& nick, std::uint32_t now,
                                                const FloodLimits& limits);
    // The robot's answer to nick went out at now.
    void AnswerSent(const std::string& nick, std::uint32_t now);
    // Forgets what nick sent (ignored now, or listened to again): counting starts afresh.
    void Forget(const std::string& nick);
    // Users the guard remembers something of (bounded by those active lately).
    std::size_t Remembered() const { return users_.size(); }

  private:
    struct User {
        std::deque<std::uint32_t> arrivals;     // within the flood window
        std::optional<std::uint32_t> answerAt;  // the answer not yet replied to
        int quickReplies = 0;
    };
    // Drops what no longer counts at now; entries left with nothing are removed.
    void ForgetOld(std::uint32_t now, std::uint32_t windowMs);

    std::map<std::string, User> users_;  // by the folded nick
};

}  // namespace app
