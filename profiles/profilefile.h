// The profile: one INI file per robot under BaseDir + "PROFILES/", its keys and their
// defaults. A profile written before a key existed reads that key's default, so it behaves as it
// did. The table below is the only place where a default is written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/inifile.h"
#include "platform/version.h"
#include "profiles/settingsreader.h"

namespace profiles {

inline constexpr const char* kDefaultServer = "irc.libera.chat";

// The keys in the order in which the options dialog reads and writes them.
enum class Setting {
    // IRC
    NickName,
    Server,
    Port,
    RealName,
    Ident,
    CommandChannel,
    // Person
    Name,
    Location,
    Size,
    EyeColor,
    HairColor,
    Figure,
    Age,
    Sex,
    Hobbies,
    // Misc
    CharTime,
    // Debug
    DebugMode,
    SaveUnknownReply,
    // Command
    PasteQuerys,
    // IRC: network
    AutoReconnect,
    Encoding,
    SendBurst,
    SendInterval,
    // IRC: security
    TLS,
    TLSVerify,
    TLSCAFile,
    SaslAccount,
    SaslWithoutTLS,
    // Misc
    SpecificPatternsWin,
    RepairTypos,
    Dictionaries,
    // IRC: who may command the robot
    CommandMasks,
    // Protection against floods
    FloodMessages,
    FloodSeconds,
    IgnoreSeconds,
    // Debug: what the operator sees of the raw lines, and how far the debug log grows
    ShowRawLines,
    DebugLogKiB,
    // IRC: today's networks
    BotMode,
    SaslMechanism,
    ClientCertificate,
    SaslRequired,
    AnswerRobots,
};

struct SettingKey {
    Setting setting;
    const char* section;
    const char* key;
    const char* defaultValue;
};

inline constexpr std::array<SettingKey, 42> kSettingKeys{{
    {Setting::NickName, "IRC", "NickName", "Parlomat"},
    {Setting::Server, "IRC", "Server", kDefaultServer},
    {Setting::Port, "IRC", "Port", "6667"},
    // Says what the client is: networks ask robots to be recognisable as robots.
    {Setting::RealName, "IRC", "RealName", "Parlo-M4T " PARLO_VERSION ", a chat robot"},
    {Setting::Ident, "IRC", "Ident", "ParloM4T"},
    {Setting::CommandChannel, "IRC", "CommandChannel", "#Parlo-M4T"},
    {Setting::Name, "Person", "Name", "Parlomat"},
    {Setting::Location, "Person", "Location", "Somewhere"},
    {Setting::Size, "Person", "Size", "1,70"},
    {Setting::EyeColor, "Person", "EyeColor", "blue"},
    {Setting::HairColor, "Person", "HairColor", "black"},
    {Setting::Figure, "Person", "Figure", "fat"},
    {Setting::Age, "Person", "Age", "18"},
    {Setting::Sex, "Person", "Sex", "1"},
    {Setting::Hobbies, "Person", "Hobbies", "nothing"},
    {Setting::CharTime, "Misc", "CharTime", "300"},
    {Setting::DebugMode, "Debug", "DebugMode", "FALSE"},
    {Setting::SaveUnknownReply, "Debug", "SaveUnknownReply", "TRUE"},
    {Setting::PasteQuerys, "Command", "PasteQuerys", "FALSE"},
    {Setting::AutoReconnect, "IRC", "AutoReconnect", "TRUE"},
    {Setting::Encoding, "IRC", "Encoding", "UTF-8"},
    {Setting::SendBurst, "IRC", "SendBurst", "5"},
    {Setting::SendInterval, "IRC", "SendInterval", "1000"},
    {Setting::TLS, "IRC", "TLS", "FALSE"},
    {Setting::TLSVerify, "IRC", "TLSVerify", "TRUE"},
    {Setting::TLSCAFile, "IRC", "TLSCAFile", ""},
    {Setting::SaslAccount, "IRC", "SaslAccount", ""},
    {Setting::SaslWithoutTLS, "IRC", "SaslWithoutTLS", "FALSE"},
    {Setting::SpecificPatternsWin, "Misc", "SpecificPatternsWin", "TRUE"},
    {Setting::RepairTypos, "Misc", "RepairTypos", "TRUE"},
    // The spelling dictionaries that tell words from typos; none found: no typo is mended.
    {Setting::Dictionaries, "Misc", "Dictionaries", "en_US,de_DE"},
    // Empty: anybody in the command channel may command the robot.
    {Setting::CommandMasks, "IRC", "CommandMasks", ""},
    // A user who sends more than FloodMessages private messages within FloodSeconds is ignored
    // for IgnoreSeconds; FloodMessages 0 lets the robot ignore nobody by itself.
    {Setting::FloodMessages, "Protection", "FloodMessages", "5"},
    {Setting::FloodSeconds, "Protection", "FloodSeconds", "10"},
    {Setting::IgnoreSeconds, "Protection", "IgnoreSeconds", "60"},
    // The raw received line in the memo besides its words.
    {Setting::ShowRawLines, "Debug", "ShowRawLines", "FALSE"},
    // Past this size Debug.log becomes Debug.log.1 and starts afresh; 0 lets it grow.
    {Setting::DebugLogKiB, "Debug", "DebugLogKiB", "10240"},
    // The server's mode for robots, set on ourselves when the server names one.
    {Setting::BotMode, "IRC", "BotMode", "TRUE"},
    {Setting::SaslMechanism, "IRC", "SaslMechanism", "PLAIN"},
    // A PEM file with certificate and key beside the profile, for EXTERNAL; empty: none.
    {Setting::ClientCertificate, "IRC", "ClientCertificate", ""},
    {Setting::SaslRequired, "IRC", "SaslRequired", "FALSE"},
    // FALSE: a private message that says it comes from a robot is not answered.
    {Setting::AnswerRobots, "Protection", "AnswerRobots", "FALSE"},
}};

const SettingKey& KeyOf(Setting setting);

// A count or a number of milliseconds: a whole number, 0 or more; nothing for any other text.
std::optional<std::int32_t> ParseCount(std::string_view text);

// BaseDir + "PROFILES": the folder of every profile file and its password file.
std::string ProfileFolder(const std::string& baseDir);

// BaseDir + "PROFILES/" + name + ".ini"
std::string ProfilePath(const std::string& baseDir, const std::string& name);

// One profile file. Opening reads nothing: every Read goes to the file at that moment, so a
// value saved elsewhere counts from the next read. A missing file gives every default.
class Profile : public SettingsReader {
  public:
    explicit Profile(std::string path) : ini_(std::move(path)) {}
    Profile(const std::string& baseDir, const std::string& name)
        : ini_(ProfilePath(baseDir, name)) {}

    const std::string& Path() const { return ini_.Path(); }

    std::string Read(Setting setting) const override;
    // Raises "Unable to write to %s" with the file's path.
    void Write(Setting setting, std::string_view value);

  private:
    platform::IniFile ini_;
};

}  // namespace profiles
