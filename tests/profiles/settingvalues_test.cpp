// The value rules that the options dialog and the command line share, and finding a setting by
// its SECTION/KEY name.
#include "profiles/settingvalues.h"

#include <gtest/gtest.h>

namespace {

using profiles::Setting;

// Runs the rules through tables of named rows, then through kSettingKeys itself. The hand-written
// tables pin single answers, while the two sweeps over kSettingKeys take in a newly added setting
// with no change here. The sweeps tie the table to the functions: a default has to pass
// AcceptsValue, and a name from SettingName has to lead FindSetting back to its setting. The loops
// set a SCOPED_TRACE, so a failing EXPECT tells its row and the remaining rows still run.
TEST(AcceptsValue, takes_what_each_kind_of_setting_takes_and_nothing_else) {
    struct Case {
        const char* name;
        Setting setting;
        const char* value;
        bool accepted;
    };
    // Limits are tested on both sides: port 65535 passes and 65536 fails, 1 passes and 0 fails.
    // 4294967296 is 2 to the power of 32, one more than 32 bits can hold.
    const Case cases[] = {
        {"text: empty", Setting::Server, "", true},
        {"text: blank", Setting::Name, " ", true},
        {"text: anything", Setting::Age, "eighteen", true},
        {"switch: on", Setting::TLS, "TRUE", true},
        {"switch: off", Setting::DebugMode, "FALSE", true},
        {"switch: empty", Setting::TLS, "", false},
        {"switch: small letters", Setting::AutoReconnect, "true", false},
        {"switch: a blank after it", Setting::TLS, "TRUE ", false},
        {"count: 0", Setting::SendInterval, "0", true},
        {"count: empty", Setting::SendBurst, "", false},
        {"count: blank", Setting::CharTime, " ", false},
        {"count: negative", Setting::CharTime, "-1", false},
        {"count: beyond 32 bits", Setting::SendInterval, "4294967296", false},
        {"port: 1", Setting::Port, "1", true},
        {"port: 65535", Setting::Port, "65535", true},
        {"port: 0", Setting::Port, "0", false},
        {"port: 65536", Setting::Port, "65536", false},
        {"port: hexadecimal", Setting::Port, "0x1A0B", false},
        {"encoding: UTF-8", Setting::Encoding, "UTF-8", true},
        {"encoding: Windows-1252", Setting::Encoding, "Windows-1252", true},
        {"encoding: another case", Setting::Encoding, "utf-8", false},
        {"encoding: empty", Setting::Encoding, "", false},
        {"sex: 0", Setting::Sex, "0", true},
        {"sex: -1", Setting::Sex, "-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profiles::AcceptsValue(c.setting, c.value), c.accepted);
    }
}

TEST(AcceptsValue, takes_every_default_of_the_key_table) {
    for (const profiles::SettingKey& key : profiles::kSettingKeys) {
        SCOPED_TRACE(key.key);
        EXPECT_TRUE(profiles::AcceptsValue(key.setting, key.defaultValue));
    }
}

TEST(FindSetting, finds_section_and_key_in_any_case_and_nothing_else) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<Setting> found;
    };
    // Section and key must belong together: "Person/Port" finds nothing, although "person/name"
    // and "IRC/Port" show that both halves exist.
    const Case cases[] = {
        {"as the table writes it", "IRC/Port", Setting::Port},
        {"in small letters", "person/name", Setting::Name},
        {"empty", "", std::nullopt},
        {"blank", " ", std::nullopt},
        {"only a slash", "/", std::nullopt},
        {"a key in another section", "Person/Port", std::nullopt},
        {"a blank around the key", "IRC/ Port", std::nullopt},
        {"no section", "Port", std::nullopt},
        {"a second slash", "IRC/Port/x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profiles::FindSetting(c.text), c.found);
    }
    // A text leads to one setting at most, so two settings sharing one name would fail here.
    for (const profiles::SettingKey& key : profiles::kSettingKeys) {
        SCOPED_TRACE(key.key);
        EXPECT_EQ(profiles::FindSetting(profiles::SettingName(key.setting)), key.setting);
    }
}

}  // namespace
