// How the robot behaves on today's networks, apart from the window and the client: it says that
// it is a robot (the server's bot mode), leaves other robots unanswered, follows a server's
// strict-transport policy (kept in the program's settings file), and sends more slowly after the
// server sent it off for flooding. The robot feeds it the connection's events; it answers with
// lines to send, memo lines and the connection settings to use.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "irc/botmode.h"
#include "irc/floodkillpace.h"
#include "irc/idirc.h"
#include "irc/messagetags.h"
#include "irc/stspolicy.h"
#include "platform/tickcount.h"
#include "profiles/settingsreader.h"

namespace app {

class NetworkManners {
  public:
    using Memo = std::function<void(const std::string& line)>;
    using WallClock = std::function<std::int64_t()>;  // seconds since 1970

    NetworkManners(const profiles::SettingsReader& settings, std::function<std::string()> baseDir,
                   Memo memo, platform::TickSource ticks, WallClock now = SystemSeconds);

    static std::int64_t SystemSeconds();

    // ---- strict transport
    // Before a connect to client.Host (the bot mode starts afresh): under a policy (stored, or the upgrade a plain connection
    // just asked for) TLS is switched on and the policy's port used, and the memo says so.
    void BeforeConnect(irc::TIdIRC& client);
    // The server's "sts" value on the current connection. True when the robot must leave this
    // plain connection and connect again with TLS at once.
    bool StsOffered(const std::string& value, const irc::TIdIRC& client);

    // ---- bot mode
    void Connected();  // a connection was made
    void Disconnected();
    // A received line's command and content, and whether its sender is ourselves.
    void LineReceived(const irc::TIdIRC& client, const std::string& command,
                      const std::string& content, bool fromOwnNick);
    // Our own modes changed: true when that changed whether the bot mode is on.
    bool OwnModesChanged(const std::string& modes) { return botMode_.OnOwnModes(modes); }
    // The line that sets the bot mode at the end of the greeting, or empty.
    std::string GreetingEnded(const std::string& ownNick);
    bool BotModeConfirmed() const { return botMode_.Confirmed(); }

    // ---- other robots
    // A private message from nick with the line's tags: true when it is another robot's and is
    // to be left unanswered (the memo says so once per nick).
    bool LeaveUnanswered(const std::string& nick, const irc::MessageTags& tags);

    // ---- pace after a flood kill
    irc::SendPace Pace(const irc::SendPace& settings);

  private:
    std::string StoreKey(const std::string& host) const;
    std::optional<irc::StoredSts> StoredPolicy(const std::string& host) const;
    void StorePolicy(const std::string& host, const std::string& text);

    const profiles::SettingsReader& settings_;
    std::function<std::string()> baseDir_;
    Memo memo_;
    platform::TickSource ticks_;
    WallClock now_;
    std::map<std::string, std::int32_t> upgrades_;  // host -> TLS port, asked for on plain text
    irc::BotMode botMode_;
    irc::FloodKillPace floodPace_;
    std::set<std::string> robotsNoted_;
};

// The section of the program's settings file that keeps the strict-transport policies, one key
// per server name.
inline constexpr const char* kStsSection = "StrictTransport";

}  // namespace app
