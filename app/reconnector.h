// Getting the robot back onto its server after a loss the operator did not ask for: the waits
// between tries, the tries themselves, what the operator reads about them, and what the robot
// takes up again once it is back (the channels "!join" sent it to, its own nick).
//
// The robot's core tells it what happens (went online, lost the connection, went offline, the
// greeting ended, obeyed a "!join"); it answers through the hooks and the IRC client.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "irc/idirc.h"
#include "platform/randomsource.h"
#include "platform/tickcount.h"
#include "platform/timer.h"

namespace app {

// The reconnector's time and chance: the program runs on the event loop, tests by hand.
struct ReconnectClock {
    platform::TimerFactory timers = platform::MakeEventLoopTimer;
    platform::TickSource ticks = platform::SystemTickCount;
    std::shared_ptr<platform::RandomSource> random;  // none: a clock-seeded source
};

class Reconnector {
  public:
    struct Hooks {
        // The loaded profile's file, read anew at each loss and each try.
        std::function<std::string()> profilePath;
        // What "Online" does after its button steps: the client's settings from the profile,
        // then the connect. Raises what those raise.
        std::function<void()> connect;
        // One memo line, with "*** " in front like the client's own notes.
        std::function<void(const std::string&)> memo;
        // The status text while reconnecting; empty when the usual text should show again.
        std::function<void(const std::string&)> status;
        // Reconnecting began (true) or ended (false): meanwhile Online stays disabled and
        // Offline enabled.
        std::function<void(bool)> busy;
    };

    // Tries between the nick regains while the robot is stuck with its fallback nick.
    static constexpr std::int32_t kNickRetryMs = 60'000;

    Reconnector(irc::TIdIRC& client, Hooks hooks, ReconnectClock clock = {});
    ~Reconnector();
    Reconnector(const Reconnector&) = delete;
    Reconnector& operator=(const Reconnector&) = delete;

    // The operator's Online connected: from now on a loss is reconnected. Starts afresh
    // (first wait, no remembered channels).
    void WentOnline();
    // Offline or the close of the window: no wait goes on, no further try is made.
    void Stop();
    // The client lost the connection without being asked to (its OnConnectionLost).
    void ConnectionLost(const std::string& reason);
    // The server's greeting ended and the command channel was joined: after a reconnect the
    // robot goes back into the channels it was sent to.
    void GreetingEnded();
    // "!join" sent the robot to a channel: it goes back there, with the key, after a reconnect.
    void Joined(const std::string& channel, const std::string& key);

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
    struct Channel {
        std::string name;
        std::string key;
    };

    bool Enabled() const;
    Target ReadTarget() const;
    void Wait();
    void Countdown();
    void Try();
    void SetReconnecting(bool value);
    void Memo(const std::string& line) const;
    void ShowStatus(const std::string& text) const;
    void RegainNick();

    irc::TIdIRC& client_;
    Hooks hooks_;
    platform::TickSource ticks_;
    std::shared_ptr<platform::RandomSource> random_;
    std::unique_ptr<platform::Timer> waitTimer_;
    std::unique_ptr<platform::Timer> nickTimer_;

    bool armed_ = false;         // Online succeeded and neither Offline nor close followed
    bool reconnecting_ = false;  // a wait or a try is under way
    bool rejoinDue_ = false;     // the next end of the greeting follows a reconnect
    int nextTry_ = 1;
    std::uint32_t onlineSince_ = 0;
    std::uint32_t waitUntil_ = 0;
    std::string wantedNick_;
    std::vector<Channel> channels_;
};

}  // namespace app
