// The reconnect cycle: loss -> wait (counting down in the status text) -> try -> back online, or
// a failure and a longer wait. Every step reads the settings anew, so a setting the operator
// corrects meanwhile (the port, the server, the switch itself) counts from the next step.
#include "app/reconnector.h"

#include <exception>
#include <utility>

#include "app/reconnectwait.h"
#include "irc/samename.h"
#include "profiles/profilefile.h"

namespace app {

Reconnector::Reconnector(const profiles::SettingsReader& settings, platform::TickSource ticks,
                         std::shared_ptr<platform::RandomSource> random)
    : settings_(settings), ticks_(std::move(ticks)), random_(std::move(random)) {
    if (!random_) {
        auto clockRandom = std::make_shared<platform::ClockRandom>();
        clockRandom->Seed();
        random_ = std::move(clockRandom);
    }
}

Reconnector::Actions Reconnector::Online() {
    Actions out;
    out.emplace_back(StopTimer{Timer::Countdown});
    out.emplace_back(StopTimer{Timer::NickRetry});
    SetReconnecting(false, out);
    armed_ = true;
    rejoinDue_ = false;
    nextTry_ = 1;
    onlineSince_ = ticks_();
    channels_.clear();
    return out;
}

Reconnector::Actions Reconnector::Offline() {
    Actions out;
    Stop(out);
    return out;
}

Reconnector::Actions Reconnector::ConnectionLost() {
    // The reason is already on the memo; a loss during a wait or a try (the rest of a failed
    // try's connection) is part of what is being repaired.
    if (!armed_ || reconnecting_)
        return {};
    Actions out;
    out.emplace_back(StopTimer{Timer::NickRetry});
    if (!Enabled()) {
        armed_ = false;  // as without reconnecting: the robot stays offline
        return out;
    }
    nextTry_ = TryAfterLoss(nextTry_, ticks_() - onlineSince_);
    SetReconnecting(true, out);
    Wait(out);
    return out;
}

Reconnector::Actions Reconnector::TimerFired(Timer timer, bool connected,
                                             const std::string& currentNick) {
    Actions out;
    if (timer == Timer::Countdown) {
        if (reconnecting_)
            Countdown(out);
        return out;
    }
    if (connected && currentNick != wantedNick_) {
        out.emplace_back(AskForNick{wantedNick_});  // connected: the server confirms with NICK
        out.emplace_back(StartTimer{Timer::NickRetry, kNickRetryMs});
    }
    return out;
}

Reconnector::Actions Reconnector::TryConnected() {
    Actions out;
    Note("Reconnected to " + target_.host + " port " + target_.port + " (try " +
             std::to_string(tryNumber_) + ")",
         out);
    onlineSince_ = ticks_();
    wantedNick_ = target_.nick;
    rejoinDue_ = true;
    SetReconnecting(false, out);
    return out;
}

Reconnector::Actions Reconnector::TryFailed(const std::string& error) {
    Actions out;
    Note("Try " + std::to_string(tryNumber_) + " to " + target_.host + " port " + target_.port +
             " failed: " + error,
         out);
    if (armed_)
        Wait(out);
    return out;
}

Reconnector::Actions Reconnector::GreetingEnded(const std::string& currentNick) {
    if (!rejoinDue_)
        return {};
    rejoinDue_ = false;
    Actions out;
    if (!channels_.empty())
        out.emplace_back(JoinChannels{channels_});
    // Our old connection may still hold the nick on the server, which gave us the fallback.
    if (!wantedNick_.empty() && currentNick != wantedNick_)
        out.emplace_back(StartTimer{Timer::NickRetry, kNickRetryMs});
    return out;
}

Reconnector::Actions Reconnector::ChannelJoined(const std::string& channel,
                                                const std::string& key) {
    // Channel names are the same by the client's rule for names; the latest key is the one that
    // works.
    for (Channel& known : channels_) {
        if (irc::SameNameCp1252(known.name, channel)) {
            known = {channel, key};
            return {};
        }
    }
    Actions out;
    if (channels_.size() >= kMaxRemembered) {
        Note(channels_.front().name + " will not be joined again after a reconnect: at most " +
                 std::to_string(kMaxRemembered) + " channels are remembered",
             out);
        channels_.erase(channels_.begin());
    }
    channels_.push_back({channel, key});
    return out;
}

void Reconnector::ChannelLeft(const std::string& channel) {
    std::erase_if(channels_,
                  [&](const Channel& known) { return irc::SameNameCp1252(known.name, channel); });
}

bool Reconnector::Enabled() const {
    return settings_.ReadSwitch(profiles::Setting::AutoReconnect);
}

Reconnector::Target Reconnector::ReadTarget() const {
    using profiles::Setting;
    return {settings_.Read(Setting::Server), settings_.Read(Setting::Port),
            settings_.Read(Setting::NickName)};
}

void Reconnector::Wait(Actions& out) {
    const std::int32_t wait = ReconnectWaitMs(nextTry_, *random_);
    waitUntil_ = ticks_() + static_cast<std::uint32_t>(wait);
    Note("Reconnecting in " + std::to_string(SecondsLeft(wait)) + " s (try " +
             std::to_string(nextTry_) + ")",
         out);
    Countdown(out);
}

void Reconnector::Countdown(Actions& out) {
    // Signed difference of two tick values: right across the wrap of the counter.
    const auto left = static_cast<std::int32_t>(waitUntil_ - ticks_());
    if (left <= 0) {
        Try(out);
        return;
    }
    out.emplace_back(Status{"Reconnecting in " + std::to_string(SecondsLeft(left)) + " s (try " +
                            std::to_string(nextTry_) + ")"});
    // Wake at the next whole second left, so the shown number steps down once a second.
    const std::int32_t step = left % 1000 == 0 ? 1000 : left % 1000;
    out.emplace_back(StartTimer{Timer::Countdown, step});
}

void Reconnector::Try(Actions& out) {
    tryNumber_ = nextTry_++;
    target_ = {};
    try {
        if (!Enabled()) {
            Stop(out);
            return;
        }
        target_ = ReadTarget();
    } catch (const std::exception& error) {
        // Settings that cannot be read fail this try like a refused connection.
        const Actions failed = TryFailed(error.what());
        out.insert(out.end(), failed.begin(), failed.end());
        return;
    }
    out.emplace_back(Status{"Reconnecting (try " + std::to_string(tryNumber_) + ")"});
    Note("Reconnecting to " + target_.host + " port " + target_.port + " (try " +
             std::to_string(tryNumber_) + ")",
         out);
    out.emplace_back(Connect{});
}

void Reconnector::Stop(Actions& out) {
    const bool wasReconnecting = reconnecting_;
    armed_ = false;
    rejoinDue_ = false;
    out.emplace_back(StopTimer{Timer::Countdown});
    out.emplace_back(StopTimer{Timer::NickRetry});
    SetReconnecting(false, out);
    if (wasReconnecting)
        Note("Reconnecting stopped", out);
}

void Reconnector::SetReconnecting(bool value, Actions& out) {
    if (value == reconnecting_)
        return;
    reconnecting_ = value;
    if (!value)
        out.emplace_back(Status{""});
    out.emplace_back(Busy{value});
}

void Reconnector::Note(const std::string& line, Actions& out) {
    out.emplace_back(Memo{"*** " + line});
}

}  // namespace app
