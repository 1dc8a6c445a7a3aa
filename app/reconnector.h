// Getting the robot back onto its server after a loss the operator did not ask for: the waits
// between tries, the tries themselves, what the operator reads about them, and what the robot
// takes up again once it is back (the channels "!join" sent it to, its own nick).
//
// A core like the login negotiation: the robot's core tells it what happened (went online, lost
// the connection, went offline, a timer fired, a try connected or failed, the greeting ended,
// obeyed a "!join") and carries out the actions it answers with, in their order, against the
// client, its timers and its front end. No connection, timer or file is touched in here: the
// settings come through the settings reader, the time from a tick source and the shift of each
// wait from a random source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/randomsource.h"
#include "platform/tickcount.h"
#include "platform/timer.h"
#include "profiles/settingsreader.h"

namespace app {

// The clock and chance of reconnecting: the program runs on the event loop, tests by hand. The
// robot makes its two timers with timers; the reconnector reads ticks and draws from random.
struct ReconnectClock {
    platform::TimerFactory timers = platform::MakeEventLoopTimer;
    platform::TickSource ticks = platform::SystemTickCount;
    std::shared_ptr<platform::RandomSource> random;  // none: a clock-seeded source
};

class Reconnector {
  public:
    // The two timers the robot runs for the reconnector: the countdown of a wait, which steps
    // once a second, and the retry of the robot's own nick.
    enum class Timer { Countdown, NickRetry };

    // Online's steps after its buttons: the client's settings from the profile, then the
    // connect. The robot answers with TryConnected, or with TryFailed once it has closed what
    // the failed try left open.
    struct Connect {
        bool operator==(const Connect&) const = default;
    };
    struct Channel {
        std::string name;
        std::string key;
        bool operator==(const Channel&) const = default;
    };
    struct JoinChannels {
        std::vector<Channel> channels;
        bool operator==(const JoinChannels&) const = default;
    };
    // Ask the server for this nick. When the request fails, the connection is gone: the robot
    // carries out nothing more of the same answer, and the loss takes it from there.
    struct AskForNick {
        std::string nick;
        bool operator==(const AskForNick&) const = default;
    };
    // One memo line, with "*** " in front like the client's own notes.
    struct Memo {
        std::string line;
        bool operator==(const Memo&) const = default;
    };
    // The status text while reconnecting; empty when the usual text should show again.
    struct Status {
        std::string text;
        bool operator==(const Status&) const = default;
    };
    // A start while the timer runs replaces its pending run.
    struct StartTimer {
        Timer timer;
        std::int32_t ms;
        bool operator==(const StartTimer&) const = default;
    };
    struct StopTimer {
        Timer timer;
        bool operator==(const StopTimer&) const = default;
    };
    // Reconnecting began (true) or ended (false): meanwhile Online stays disabled and Offline
    // enabled.
    struct Busy {
        bool on;
        bool operator==(const Busy&) const = default;
    };

    using Action =
        std::variant<Connect, JoinChannels, AskForNick, Memo, Status, StartTimer, StopTimer, Busy>;
    using Actions = std::vector<Action>;

    // Channels of "!join" kept for rejoining: a reconnect replays every one of them.
    static constexpr std::size_t kMaxRemembered = 20;
    // Tries between the nick regains while the robot is stuck with its fallback nick.
    static constexpr std::int32_t kNickRetryMs = 60'000;

    // settings is read anew at each loss and each try (AutoReconnect, Server, Port, NickName);
    // it must outlive the reconnector.
    Reconnector(const profiles::SettingsReader& settings,
                platform::TickSource ticks = platform::SystemTickCount,
                std::shared_ptr<platform::RandomSource> random = nullptr);

    // The operator's Online connected: from now on a loss is reconnected. Starts afresh (first
    // wait, no remembered channels).
    Actions Online();
    // Offline, the close of the window, or the operator's own Online taking over: no wait goes
    // on, no further try is made.
    Actions Offline();
    // The client lost the connection without being asked to (its OnConnectionLost). Raises what
    // reading the settings raises.
    Actions ConnectionLost();
    // A timer the robot started for the reconnector has run out. connected and currentNick are
    // the client's at this moment.
    Actions TimerFired(Timer timer, bool connected, const std::string& currentNick);
    // The Connect of a try succeeded: the registration is on its way.
    Actions TryConnected();
    // The Connect of a try raised error.
    Actions TryFailed(const std::string& error);
    // The server's greeting ended and the command channel was joined: after a reconnect the
    // robot goes back into the channels it was sent to, and asks for its nick again while it
    // has to do with its fallback. currentNick is the client's at this moment.
    Actions GreetingEnded(const std::string& currentNick);
    // "!join" sent the robot to a channel: it goes back there, with the key, after a reconnect.
    // Past kMaxRemembered channels the oldest is forgotten, and the memo says which.
    Actions ChannelJoined(const std::string& channel, const std::string& key);
    // The robot is not in the channel any more and should not go back (it was kicked, it
    // parted, or the server refused the join): a reconnect does not join it again.
    void ChannelLeft(const std::string& channel);

    // Waiting for the next try or in a try.
    bool Reconnecting() const { return reconnecting_; }
    // The number the next try will carry.
    int NextTry() const { return nextTry_; }

  private:
    struct Target {
        std::string host;
        std::string port;
        std::string nick;
    };

    bool Enabled() const;
    Target ReadTarget() const;
    void Wait(Actions& out);
    void Countdown(Actions& out);
    void Try(Actions& out);
    void Stop(Actions& out);
    void SetReconnecting(bool value, Actions& out);
    static void Note(const std::string& line, Actions& out);

    const profiles::SettingsReader& settings_;
    platform::TickSource ticks_;
    std::shared_ptr<platform::RandomSource> random_;

    bool armed_ = false;         // Online succeeded and neither Offline nor close followed
    bool reconnecting_ = false;  // a wait or a try is under way
    bool rejoinDue_ = false;     // the next end of the greeting follows a reconnect
    int nextTry_ = 1;
    int tryNumber_ = 0;  // the try under way
    Target target_;      // where the try under way goes
    std::uint32_t onlineSince_ = 0;
    std::uint32_t waitUntil_ = 0;
    std::string wantedNick_;
    std::vector<Channel> channels_;
};

}  // namespace app
