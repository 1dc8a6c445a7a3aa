// The profile file: where it lies, the defaults of its keys, how values are typed, and the file an
// options-dialog style save produces.
#include "profiles/profilefile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/tempfolder.h"

namespace {

using profiles::Profile;
using profiles::Setting;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// ProfilePath joins its parts as plain text: the base folder, "PROFILES/", the name and ".ini". It
// adds no separator after the base, so callers must pass a base that ends in one, and it drops
// none either: "//" and "x" give "//PROFILES/x.ini". An empty name is no error and leaves ".ini".
TEST(ProfilePath, is_the_name_in_the_profiles_folder_under_the_base_folder) {
    const struct {
        const char* name;
        const char* baseDir;
        const char* profile;
        const char* expected;
    } cases[] = {
        {"plain name", "/home/bot/", "Parlomat", "/home/bot/PROFILES/Parlomat.ini"},
        {"no profile loaded", "/home/bot/", "", "/home/bot/PROFILES/.ini"},
        {"name with blanks", "/b/", "my bot", "/b/PROFILES/my bot.ini"},
        {"root folder ends in two separators", "//", "x", "//PROFILES/x.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profiles::ProfilePath(c.baseDir, c.profile), c.expected);
    }
}

// The addresses are compared, not the contents: KeyOf must return a reference into kSettingKeys
// itself. A setting listed in two rows fails here, because one lookup cannot return both.
TEST(KeyOf, gives_each_setting_its_own_row) {
    // The row has to be bound by reference. A copy would have an address of its own and could not
    // match the one KeyOf returns.
    for (const auto& row : profiles::kSettingKeys) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(&profiles::KeyOf(row.setting), &row);
    }
}

class ProfileFile : public testing::Test {
  protected:
    // Profile does not create this folder, and a Write without it raises, so it has to exist
    // before a test saves anything. The member folder_ is already constructed when this body runs.
    ProfileFile() { std::filesystem::create_directory(folder_ / "PROFILES"); }
    // Gives the full path that the one-argument Profile constructor takes. The two-argument form,
    // with base folder and name, reaches the same file.
    std::string PathOf(const char* name) const {
        return profiles::ProfilePath(folder_.Path(), name);
    }
    void Save(const char* name, std::string_view bytes) const { WriteBytes(PathOf(name), bytes); }

    // GoogleTest builds a new fixture for each test, so names such as "p" and "bot" can be used
    // again without meeting another test's file.
    TempFolder folder_;
};

// Neither the constructor nor a read needs the file to exist; a setting that is not found takes
// the default from its row.
TEST_F(ProfileFile, a_missing_file_gives_every_default) {
    const Profile profile(folder_.Path(), "");
    for (const auto& row : profiles::kSettingKeys) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(profile.Read(row.setting), row.defaultValue);
    }
    // The loop above compares the table with itself and would accept a changed default. These
    // literals pin some of the values a user meets, and show that a default passes through the
    // same number and switch conversion as a value from the file.
    EXPECT_EQ(profile.Read(Setting::NickName), "Parlomat");
    EXPECT_EQ(profile.Read(Setting::Server), "irc.libera.chat");
    EXPECT_EQ(profile.ReadWholeNumber(Setting::Port), 6667);
    EXPECT_EQ(profile.ReadWholeNumber(Setting::CharTime), 300);
    EXPECT_FALSE(profile.ReadSwitch(Setting::DebugMode));
    EXPECT_TRUE(profile.ReadSwitch(Setting::SaveUnknownReply));
    EXPECT_FALSE(profile.ReadSwitch(Setting::PasteQuerys));
}

// The [irc] section exists here but holds one key, so the fallback works per key and not per
// section: Server, for example, still comes from the table.
TEST_F(ProfileFile, section_and_key_are_found_in_any_case_and_the_rest_keeps_its_defaults) {
    Save("bot7", "[irc]\r\nnickname=bot7\r\n");
    const Profile profile(folder_.Path(), "bot7");
    for (const auto& row : profiles::kSettingKeys) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(profile.Read(row.setting),
                  row.setting == Setting::NickName ? "bot7" : row.defaultValue);
    }
}

// A key that is present with nothing after the "=" counts as a value and hides the default; the
// default is for a key that is absent. Read returns text and checks no range or format, so "1,85"
// keeps its comma.
TEST_F(ProfileFile, values_are_read_as_they_stand) {
    const struct {
        const char* name;
        const char* file;
        Setting setting;
        const char* expected;
    } cases[] = {
        {"empty nick is not the default", "[IRC]\nNickName=\n", Setting::NickName, ""},
        {"missing figure is fat", "[Person]\nName=x\n", Setting::Figure, "fat"},
        {"sex 2 read as it is", "[Person]\nSex=2\n", Setting::Sex, "2"},
        {"size with comma", "[Person]\nSize=1,85\n", Setting::Size, "1,85"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Save("p", c.file);
        EXPECT_EQ(Profile(PathOf("p")).Read(c.setting), c.expected);
    }
}

// Once outer blanks and quotes are gone, the whole text must equal TRUE, capitals included.
// Anything else reads as off without an error, whereas ReadWholeNumber raises on text it cannot
// use.
TEST_F(ProfileFile, a_switch_is_on_only_for_exactly_TRUE) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {
        {"TRUE", true},     {"True", false}, {"true", false},  {"FALSE", false},
        {"", false},        {"1", false},    {"TRUE.", false}, {" TRUE ", true},  // blanks trimmed
        {"\"TRUE\"", true},                                                       // quotes removed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Save("p", std::string("[Debug]\nDebugMode=") + c.value + "\n");
        EXPECT_EQ(Profile(PathOf("p")).ReadSwitch(Setting::DebugMode), c.on);
    }
}

// The result has to fit a signed 32-bit integer: 2147483648 is one more than the largest,
// 2147483647, and is refused instead of wrapping round. An empty value raises too; it does not
// fall back to the default.
TEST_F(ProfileFile, whole_numbers_take_a_sign_and_digits_and_raise_naming_the_setting_otherwise) {
    const struct {
        const char* value;
        // Compared when error is null; the 0 in the failing rows is a filler.
        std::int32_t expected;
        const char* error;  // nullptr: no error
    } cases[] = {
        {"7000", 7000, nullptr},
        {"+7000", 7000, nullptr},
        {"-5", -5, nullptr},
        {"  42  ", 42, nullptr},  // the file's blanks never reach the number
        {"", 0,
         "Misc/CharTime: '' is not a valid integer value (accepted: a whole number of 0 or more)"},
        {"fast", 0,
         "Misc/CharTime: 'fast' is not a valid integer value (accepted: a whole number of 0 or "
         "more)"},
        {"0x10", 0,
         "Misc/CharTime: '0x10' is not a valid integer value (accepted: a whole number of 0 or "
         "more)"},
        {"2147483648", 0,
         "Misc/CharTime: '2147483648' is not a valid integer value (accepted: a whole number of 0 "
         "or more)"},
        {"1 000", 0,
         "Misc/CharTime: '1 000' is not a valid integer value (accepted: a whole number of 0 or "
         "more)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Save("p", std::string("[Misc]\nCharTime=") + c.value + "\n");
        // Building the profile over a bad number does not raise. The error comes from the typed
        // read, which is why that call alone stands inside the macro.
        const Profile profile(PathOf("p"));
        if (c.error == nullptr) {
            EXPECT_EQ(profile.ReadWholeNumber(Setting::CharTime), c.expected);
        } else {
            EXPECT_ERROR_MSG(profile.ReadWholeNumber(Setting::CharTime), c.error);
        }
    }
}

// The expected text fixes order, spelling and CR LF line ends, so a setting added to kSettingKeys
// needs its line here as well.
TEST_F(ProfileFile, saving_every_setting_into_an_empty_profile_gives_six_sections_in_order) {
    Save("bot", "");
    Profile profile(folder_.Path(), "bot");
    for (const auto& row : profiles::kSettingKeys) {
        profile.Write(row.setting, std::string("v-") + row.key);
    }
    // The file is read while the profile is still alive: a Write reaches the disk by itself, with
    // no closing or saving step.
    EXPECT_EQ(ReadBytes(PathOf("bot")),
              "[IRC]\r\nNickName=v-NickName\r\nServer=v-Server\r\nPort=v-Port\r\n"
              "RealName=v-RealName\r\nIdent=v-Ident\r\nCommandChannel=v-CommandChannel\r\n"
              "AutoReconnect=v-AutoReconnect\r\nEncoding=v-Encoding\r\nSendBurst=v-SendBurst\r\n"
              "SendInterval=v-SendInterval\r\nTLS=v-TLS\r\nTLSVerify=v-TLSVerify\r\n"
              "TLSCAFile=v-TLSCAFile\r\nSaslAccount=v-SaslAccount\r\n"
              "SaslWithoutTLS=v-SaslWithoutTLS\r\nCommandMasks=v-CommandMasks\r\n"
              "BotMode=v-BotMode\r\nSaslMechanism=v-SaslMechanism\r\n"
              "ClientCertificate=v-ClientCertificate\r\nSaslRequired=v-SaslRequired\r\n"
              "[Person]\r\nName=v-Name\r\nLocation=v-Location\r\nSize=v-Size\r\n"
              "EyeColor=v-EyeColor\r\nHairColor=v-HairColor\r\nFigure=v-Figure\r\nAge=v-Age\r\n"
              "Sex=v-Sex\r\nHobbies=v-Hobbies\r\n"
              "[Misc]\r\nCharTime=v-CharTime\r\nSpecificPatternsWin=v-SpecificPatternsWin\r\n"
              "RepairTypos=v-RepairTypos\r\nDictionaries=v-Dictionaries\r\n"
              "[Debug]\r\nDebugMode=v-DebugMode\r\nSaveUnknownReply=v-SaveUnknownReply\r\n"
              "ShowRawLines=v-ShowRawLines\r\nDebugLogKiB=v-DebugLogKiB\r\n"
              "[Command]\r\nPasteQuerys=v-PasteQuerys\r\n"
              "[Protection]\r\nFloodMessages=v-FloodMessages\r\nFloodSeconds=v-FloodSeconds\r\n"
              "IgnoreSeconds=v-IgnoreSeconds\r\nAnswerRobots=v-AnswerRobots\r\n");

    // Saving again changes values in place and adds nothing.
    for (const auto& row : profiles::kSettingKeys) {
        // Writing a value equal to the default still stores it. The line count below would fall
        // short if such keys were dropped.
        profile.Write(row.setting, row.defaultValue);
    }
    for (const auto& row : profiles::kSettingKeys) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(profile.Read(row.setting), row.defaultValue);
    }
    const std::string after = ReadBytes(PathOf("bot"));
    std::size_t lines = 0;
    // Moves on by 2 to step over the CR LF just found.
    for (auto at = after.find("\r\n"); at != std::string::npos; at = after.find("\r\n", at + 2)) {
        ++lines;
    }
    // One line per section header and one per key: the 42 keys in the text above and 6 headers
    // make 48. A key or section written a second time would raise the count.
    EXPECT_EQ(lines, 6u + profiles::kSettingKeys.size()) << after;
}

// The reader exists before the file does and has already returned the default once, yet it sees
// the new value. Read therefore must not answer from what it found at construction or on an
// earlier call.
TEST_F(ProfileFile, a_value_saved_through_one_profile_is_read_by_another) {
    Profile reader(folder_.Path(), "bot");
    Profile writer(folder_.Path(), "bot");
    EXPECT_EQ(reader.Read(Setting::CommandChannel), "#Parlo-M4T");
    writer.Write(Setting::CommandChannel, "#robots");
    EXPECT_EQ(reader.Read(Setting::CommandChannel), "#robots");
}

TEST_F(ProfileFile, writing_without_the_profiles_folder_raises_unable_to_write) {
    // This remove takes a folder only when it is empty, which holds because nothing has been saved
    // yet.
    std::filesystem::remove(folder_ / "PROFILES");
    Profile profile(folder_.Path(), "bot");
    EXPECT_ERROR_MSG(profile.Write(Setting::NickName, "x"),
                     "Unable to write to " + folder_.Path() + "PROFILES/bot.ini");
}

}  // namespace
