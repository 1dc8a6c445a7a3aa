// The reconnect cycle: loss -> wait (counting down in the status text) -> try -> back online, or
// a failure and a longer wait. Every step reads the profile anew, so a setting the operator
// corrects meanwhile (the port, the server, the switch itself) counts from the next step.
#include "app/reconnector.h"

#include <exception>
#include <utility>

#include "app/reconnectwait.h"
#include "engine/matcher.h"
#include "profiles/profilefile.h"

namespace app {

Reconnector::Reconnector(irc::TIdIRC& client, Hooks hooks, ReconnectClock clock)
    : client_(client),
      hooks_(std::move(hooks)),
      ticks_(std::move(clock.ticks)),
      random_(std::move(clock.random)),
      waitTimer_(clock.timers()),
      nickTimer_(clock.timers()) {
    if (!random_) {
        auto random = std::make_shared<platform::ClockRandom>();
        random->Seed();
        random_ = std::move(random);
    }
}

Reconnector::~Reconnector() = default;

void Reconnector::WentOnline() {
    waitTimer_->Stop();
    nickTimer_->Stop();
    SetReconnecting(false);
    armed_ = true;
    rejoinDue_ = false;
    nextTry_ = 1;
    onlineSince_ = ticks_();
    channels_.clear();
}

void Reconnector::Stop() {
    const bool wasReconnecting = reconnecting_;
    armed_ = false;
    rejoinDue_ = false;
    waitTimer_->Stop();
    nickTimer_->Stop();
    SetReconnecting(false);
    if (wasReconnecting)
        Memo("Reconnecting stopped");
}

void Reconnector::ConnectionLost(const std::string& /*reason*/) {
    // The reason is already on the memo; a loss during a wait or a try (the rest of a failed
    // try's connection) is part of what is being repaired.
    if (!armed_ || reconnecting_)
        return;
    nickTimer_->Stop();
    if (!Enabled()) {
        armed_ = false;  // as without reconnecting: the robot stays offline
        return;
    }
    nextTry_ = TryAfterLoss(nextTry_, ticks_() - onlineSince_);
    SetReconnecting(true);
    Wait();
}

void Reconnector::GreetingEnded() {
    if (!rejoinDue_)
        return;
    rejoinDue_ = false;
    for (const Channel& channel : channels_)
        client_.JoinChannel(channel.name, channel.key);
    // Our old connection may still hold the nick on the server, which gave us the fallback.
    if (!wantedNick_.empty() && client_.CurrentNick != wantedNick_)
        nickTimer_->Start(kNickRetryMs, [this] { RegainNick(); });
}

void Reconnector::Joined(const std::string& channel, const std::string& key) {
    // Channel names are the same whatever their case; the latest key is the one that works.
    const std::string lower = engine::LowerAscii(channel);
    for (Channel& known : channels_) {
        if (engine::LowerAscii(known.name) == lower) {
            known = {channel, key};
            return;
        }
    }
    channels_.push_back({channel, key});
}

bool Reconnector::Enabled() const {
    const profiles::Profile profile(hooks_.profilePath());
    return profile.ReadSwitch(profiles::Setting::AutoReconnect);
}

Reconnector::Target Reconnector::ReadTarget() const {
    const profiles::Profile profile(hooks_.profilePath());
    return {profile.Read(profiles::Setting::Server), profile.Read(profiles::Setting::Port),
            profile.Read(profiles::Setting::NickName)};
}

void Reconnector::Wait() {
    const std::int32_t wait = ReconnectWaitMs(nextTry_, *random_);
    waitUntil_ = ticks_() + static_cast<std::uint32_t>(wait);
    Memo("Reconnecting in " + std::to_string(SecondsLeft(wait)) + " s (try " +
         std::to_string(nextTry_) + ")");
    Countdown();
}

void Reconnector::Countdown() {
    // Signed difference of two tick values: right across the wrap of the counter.
    const auto left = static_cast<std::int32_t>(waitUntil_ - ticks_());
    if (left <= 0) {
        Try();
        return;
    }
    ShowStatus("Reconnecting in " + std::to_string(SecondsLeft(left)) + " s (try " +
               std::to_string(nextTry_) + ")");
    // Wake at the next whole second left, so the shown number steps down once a second.
    const std::int32_t step = left % 1000 == 0 ? 1000 : left % 1000;
    waitTimer_->Start(step, [this] { Countdown(); });
}

void Reconnector::Try() {
    const int number = nextTry_++;
    Target target;
    try {
        if (!Enabled()) {
            Stop();
            return;
        }
        target = ReadTarget();
        ShowStatus("Reconnecting (try " + std::to_string(number) + ")");
        Memo("Reconnecting to " + target.host + " port " + target.port + " (try " +
             std::to_string(number) + ")");
        hooks_.connect();
    } catch (const std::exception& error) {
        // Nothing of a failed try stays behind: a connection opened before the registration
        // failed would otherwise be read from while the next wait runs.
        if (client_.IsConnected())
            client_.CloseConnection(true);
        Memo("Try " + std::to_string(number) + " to " + target.host + " port " + target.port +
             " failed: " + error.what());
        if (armed_)
            Wait();
        return;
    }
    Memo("Reconnected to " + target.host + " port " + target.port + " (try " +
         std::to_string(number) + ")");
    onlineSince_ = ticks_();
    wantedNick_ = target.nick;
    rejoinDue_ = true;
    SetReconnecting(false);
}

void Reconnector::RegainNick() {
    if (!client_.IsConnected() || client_.CurrentNick == wantedNick_)
        return;
    try {
        client_.SetNick(wantedNick_);  // connected: asks the server; it confirms with NICK
    } catch (const std::exception&) {
        // A write that fails ends the connection; the loss takes it from there.
        return;
    }
    nickTimer_->Start(kNickRetryMs, [this] { RegainNick(); });
}

void Reconnector::SetReconnecting(bool value) {
    if (value == reconnecting_)
        return;
    reconnecting_ = value;
    if (!value)
        ShowStatus("");
    if (hooks_.busy)
        hooks_.busy(value);
}

void Reconnector::Memo(const std::string& line) const {
    if (hooks_.memo)
        hooks_.memo("*** " + line);
}

void Reconnector::ShowStatus(const std::string& text) const {
    if (hooks_.status)
        hooks_.status(text);
}

}  // namespace app
