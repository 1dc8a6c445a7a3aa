// The rules for setting values: a small table of the settings that take less than any text.
#include "profiles/settingvalues.h"

#include <algorithm>
#include <vector>

#include "platform/asciicase.h"
#include "platform/wholenumber.h"

namespace profiles {
namespace {

// Classifies a setting once, as a Rule, and draws both the check of a value and the wording of a
// refusal from it, so the two cannot disagree about the kind of setting. AcceptsValue and
// AcceptedValues each ask RuleOf and switch over the kind; nothing is kept between calls.
// FindSetting and SettingName translate between the text "SECTION/KEY" and the enumerator over the
// key table, so a caller that holds a typed name looks it up first and then asks about the value.
enum class Kind { AnyText, Switch, Count, Port, Choice };

// As default-constructed it accepts any text. The choices are views of string literals, so a Rule
// can be returned and copied without owning any text.
struct Rule {
    Kind kind = Kind::AnyText;
    std::vector<std::string_view> choices;  // for Kind::Choice, in the order the dialog shows
};

Rule RuleOf(Setting setting) {
    switch (setting) {
        case Setting::DebugMode:
        case Setting::SaveUnknownReply:
        case Setting::PasteQuerys:
        case Setting::AutoReconnect:
        case Setting::TLS:
        case Setting::TLSVerify:
        case Setting::SaslWithoutTLS:
        case Setting::SpecificPatternsWin:
        case Setting::ShowRawLines:
        case Setting::BotMode:
        case Setting::SaslRequired:
        case Setting::AnswerRobots:
            return {Kind::Switch, {}};
        case Setting::CharTime:
        case Setting::SendBurst:
        case Setting::SendInterval:
        case Setting::FloodMessages:
        case Setting::FloodSeconds:
        case Setting::IgnoreSeconds:
        case Setting::DebugLogKiB:
            return {Kind::Count, {}};
        case Setting::Port:
            return {Kind::Port, {}};
        // The two entries of the dialog's list; the robot takes any other value for the default.
        case Setting::Encoding:
            return {Kind::Choice, {"UTF-8", "Windows-1252"}};
        case Setting::SaslMechanism:
            return {Kind::Choice, {"PLAIN", "EXTERNAL"}};
        // The index of the dialog's radio button: 0 male, 1 female.
        case Setting::Sex:
            return {Kind::Choice, {"0", "1"}};
        // A setting without a case above takes any text, so a new switch or number has to be added
        // there to be checked at all.
        default:
            return {};
    }
}

}  // namespace

std::optional<Setting> FindSetting(std::string_view sectionSlashKey) {
    const auto slash = sectionSlashKey.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    // Only the first slash divides: "IRC/Port" gives "IRC" and "Port", while a further slash would
    // stay in the key.
    const std::string_view section = sectionSlashKey.substr(0, slash);
    const std::string_view key = sectionSlashKey.substr(slash + 1);
    for (const SettingKey& entry : kSettingKeys) {
        if (platform::SameNameAscii(section, entry.section) &&
            platform::SameNameAscii(key, entry.key)) {
            return entry.setting;
        }
    }
    return std::nullopt;
}

std::string SettingName(Setting setting) {
    const SettingKey& key = KeyOf(setting);
    return std::string(key.section) + "/" + key.key;
}

bool AcceptsValue(Setting setting, std::string_view value) {
    const Rule rule = RuleOf(setting);
    switch (rule.kind) {
        case Kind::AnyText:
            return true;
        case Kind::Switch:
            // Compared byte for byte, as ReadSwitch does: "true" is refused here because it would
            // later read as off.
            return value == "TRUE" || value == "FALSE";
        case Kind::Count:
            return ParseCount(value).has_value();
        case Kind::Port: {
            const auto port = platform::TryParseWholeNumber(value);
            // The first operand guards the dereference: text that is no whole number gives an
            // empty optional and is refused.
            return port && *port >= 1 && *port <= 65535;
        }
        case Kind::Choice:
            return std::find(rule.choices.begin(), rule.choices.end(), value) != rule.choices.end();
    }
    return false;
}

std::string AcceptedValues(Setting setting) {
    const Rule rule = RuleOf(setting);
    switch (rule.kind) {
        case Kind::AnyText:
            return "any text";
        case Kind::Switch:
            return "TRUE or FALSE";
        case Kind::Count:
            return "a whole number of 0 or more";
        case Kind::Port:
            return "a whole number from 1 to 65535";
        case Kind::Choice: {
            std::string text;
            for (std::size_t i = 0; i < rule.choices.size(); ++i) {
                // The last entry is joined by " or ", the ones between by a comma: two entries
                // give "PLAIN or EXTERNAL", three would give "A, B or C".
                text += i == 0 ? "" : (i + 1 == rule.choices.size() ? " or " : ", ");
                text += rule.choices[i];
            }
            return text;
        }
    }
    return {};
}

}  // namespace profiles
