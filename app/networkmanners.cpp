// The robot's manners on today's networks.
#include "app/networkmanners.h"

#include <chrono>

#include "app/lastprofile.h"
#include "irc/parsedline.h"
#include "irc/samename.h"
#include "profiles/profilefile.h"

namespace app {
namespace {

// More nicks than this noted as robots are forgotten together: a flood of robots must not grow
// the set without end, and a robot noted twice costs one memo line.
constexpr std::size_t kMaxRobotsNoted = 1000;

}  // namespace

// Keeps the robot's behaviour towards servers and other robots across connections, driven by calls
// from its owner. BeforeConnect runs ahead of each connect and may override the client's TLS and
// port; StsOffered feeds it, through upgrades_ in memory or a policy in the settings file. Support
// tokens seen by LineReceived prepare the bot mode that GreetingEnded asks for, so they must
// arrive first. The flood pace learns from Connected, Disconnected and LineReceived and is applied
// in Pace. The settings reader is held by reference and must outlive this object.
NetworkManners::NetworkManners(const profiles::SettingsReader& settings,
                               std::function<std::string()> baseDir, Memo memo,
                               platform::TickSource ticks, WallClock now)
    : settings_(settings),
      baseDir_(std::move(baseDir)),
      memo_(std::move(memo)),
      ticks_(std::move(ticks)),
      now_(std::move(now)) {}

std::int64_t NetworkManners::SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Lowers ASCII letters only, independent of the locale, so "IRC.Example.net" and "irc.example.net"
// share one entry. Both upgrades_ and the settings file use this key; a lookup that skipped it
// would miss entries.
std::string NetworkManners::StoreKey(const std::string& host) const {
    std::string key = host;
    for (char& c : key)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    return key;
}

// Reads the settings file afresh on every call, asking baseDir_ each time. Text that does not
// parse and a policy that has run out both count as no policy; a lapsed entry is not removed here.
std::optional<irc::StoredSts> NetworkManners::StoredPolicy(const std::string& host) const {
    const std::string text =
        ProgramSettings(baseDir_()).ReadString(kStsSection, StoreKey(host), "");
    const std::optional<irc::StoredSts> policy = irc::ParseStoredSts(text);
    if (!policy || !policy->Holds(now_()))
        return std::nullopt;
    return policy;
}

void NetworkManners::StorePolicy(const std::string& host, const std::string& text) {
    // A failed write is reported in the memo and goes no further, so a settings file that cannot
    // be written does not break off the handling of the connection.
    try {
        ProgramSettings(baseDir_()).WriteString(kStsSection, StoreKey(host), text);
    } catch (const std::exception& error) {
        memo_(std::string("*** ") + error.what());
    }
}

void NetworkManners::BeforeConnect(irc::TIdIRC& client) {
    botMode_.Reset();  // each server names its own mode, and each connection sets it anew
    std::int32_t port = 0;
    std::string why;
    // An upgrade just asked for goes before a stored policy. Its entry stays after use, so a retry
    // after a failed TLS connect still uses TLS.
    if (const auto upgrade = upgrades_.find(StoreKey(client.Host)); upgrade != upgrades_.end()) {
        port = upgrade->second;
        why = "the server asked for TLS";
    } else if (const std::optional<irc::StoredSts> policy = StoredPolicy(client.Host)) {
        port = policy->port;
        why = "its strict-transport policy holds for " +
              std::to_string((policy->until - now_() + 59) / 60) + " more minutes";
    } else {
        // Without an upgrade or a policy the client keeps the TLS and port settings it came with.
        return;
    }
    // A policy is never weakened by the profile: TLS, and the server's port.
    client.Tls.enabled = true;
    client.Port = port;
    memo_("*** Connecting to " + client.Host + " with TLS on port " + std::to_string(port) + ": " +
          why);
}

bool NetworkManners::StsOffered(const std::string& value, const irc::TIdIRC& client) {
    // A named TLS protocol means the current connection is encrypted; the decision depends on it,
    // since a plain connection can only ask for an upgrade.
    const bool tls = !client.TlsProtocol().empty();
    const irc::StsDecision decision =
        irc::DecideSts(irc::ParseStsValue(value), tls, client.Port, now_());
    switch (decision.kind) {
        case irc::StsDecision::kUpgrade:
            // Kept in memory only, not in the settings file. The client is left untouched: true
            // tells the caller to reconnect, and BeforeConnect then picks up this port.
            upgrades_[StoreKey(client.Host)] = decision.policy.port;
            memo_("*** " + client.Host + " asks for TLS on port " +
                  std::to_string(decision.policy.port) + ": connecting again with TLS");
            return true;
        // From here on the server's own policy over TLS decides, not the plain connection's word.
        case irc::StsDecision::kStore:
            upgrades_.erase(StoreKey(client.Host));
            StorePolicy(client.Host, irc::FormatStoredSts(decision.policy));
            return false;
        case irc::StsDecision::kForget:
            upgrades_.erase(StoreKey(client.Host));
            StorePolicy(client.Host, "");
            return false;
        case irc::StsDecision::kNone:
            break;
    }
    return false;
}

void NetworkManners::Connected() {
    if (floodPace_.OnConnected(ticks_()))
        memo_("*** Sending at half the usual pace: the server ended a connection for flooding");
}

void NetworkManners::Disconnected() {
    floodPace_.OnDisconnected();
}

void NetworkManners::LineReceived(const irc::TIdIRC& client, const std::string& command,
                                  const std::string& content, bool fromOwnNick) {
    if (command == "005") {
        // Between our nick and the closing text: one token per parameter.
        for (std::size_t slot = 3; slot + 1 < client.Tokens.size(); ++slot) {
            if (client.Tokens[slot + 1].empty())
                break;  // the last filled slot is the closing text
            botMode_.OnSupportToken(client.Tokens[slot].View());
        }
        return;
    }
    // Another user's QUIT may mention flooding too; only an ERROR or the robot's own QUIT may slow
    // the pace.
    const bool sentOff = command == "ERROR" || (command == "QUIT" && fromOwnNick);
    if (sentOff && floodPace_.OnServerReason(content))
        memo_(
            "*** The server sent the robot off for flooding: the next connection sends at half "
            "the usual pace");
}

std::string NetworkManners::GreetingEnded(const std::string& ownNick) {
    if (settings_.Read(profiles::Setting::BotMode) != "TRUE")
        return {};
    return botMode_.SetLine(ownNick);
}

bool NetworkManners::LeaveUnanswered(const std::string& nick, const irc::MessageTags& tags) {
    if (!tags.Has("bot") && !tags.Has("draft/bot"))
        return false;
    if (settings_.Read(profiles::Setting::AnswerRobots) == "TRUE")
        return false;
    // Emptied before the insert, so the new nick is kept: at 1000 entries the set drops to just
    // this one, and earlier robots are announced again if they write.
    if (robotsNoted_.size() >= kMaxRobotsNoted)
        robotsNoted_.clear();
    // Folding makes spellings of one nick that differ in case share an entry. Only the memo line
    // depends on the insert; the message stays unanswered either way.
    if (robotsNoted_.insert(irc::FoldedName(nick)).second)
        memo_("*** " + nick + " is a robot (its messages say so): not answered");
    return true;
}

irc::SendPace NetworkManners::Pace(const irc::SendPace& settings) {
    bool recovered = false;
    // Adjust works on the settings passed in and may also end the slow phase, so the recovery is
    // noticed, and the memo written, only when a pace is asked for.
    const irc::SendPace pace = floodPace_.Adjust(settings, ticks_(), &recovered);
    if (recovered)
        memo_("*** An hour without a flood kill: sending at the usual pace again");
    return pace;
}

}  // namespace app
