// The command line as the program reads it, and the check of a profile named on it.
#include "app/commandline.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/mainform.h"
#include "tests/support/tempfolder.h"

namespace {

using Action = app::CommandLine::Action;

TEST(ParseCommandLine, reads_each_accepted_line_and_refuses_the_rest) {
    struct Case {
        const char* name;
        QStringList arguments;  // after the program name
        Action action;
        std::string profile;
        bool online;
        bool headless;
        std::string refusal;
    };
    const Case cases[] = {
        {"nothing", {}, Action::Run, "", false, false, ""},
        {"a profile", {"--profile", "bot"}, Action::Run, "bot", false, false, ""},
        {"a profile with =", {"--profile=bot"}, Action::Run, "bot", false, false, ""},
        {"a profile and online",
         {"--online", "--profile", "bot"},
         Action::Run,
         "bot",
         true,
         false,
         ""},
        {"headless implies online",
         {"--headless", "--profile", "bot"},
         Action::Run,
         "bot",
         true,
         true,
         ""},
        {"a single dash is a long option",
         {"-profile", "bot"},
         Action::Run,
         "bot",
         false,
         false,
         ""},
        {"a name in Windows-1252",
         {"--profile", QString::fromUtf8("caf\u00e9")},
         Action::Run,
         "caf\xE9",
         false,
         false,
         ""},
        {"help", {"--help"}, Action::ShowHelp, "", false, false, ""},
        {"help wins over a missing profile",
         {"--headless", "--help"},
         Action::ShowHelp,
         "",
         false,
         false,
         ""},
        {"version", {"--version"}, Action::ShowVersion, "", false, false, ""},
        {"help wins over version", {"--version", "--help"}, Action::ShowHelp, "", false, false, ""},
        {"unknown option",
         {"--bogus"},
         Action::Refuse,
         "",
         false,
         false,
         "Unknown option 'bogus'."},
        {"profile without its name",
         {"--profile"},
         Action::Refuse,
         "",
         false,
         false,
         "Missing value after '--profile'."},
        {"an empty profile name",
         {"--profile", ""},
         Action::Refuse,
         "",
         false,
         false,
         "--profile needs a name."},
        {"online without a profile",
         {"--online"},
         Action::Refuse,
         "",
         false,
         false,
         "--online needs --profile."},
        {"headless without a profile",
         {"--headless"},
         Action::Refuse,
         "",
         false,
         false,
         "--headless needs --profile."},
        {"a word that is no option",
         {"--profile", "bot", "extra"},
         Action::Refuse,
         "",
         false,
         false,
         "Unexpected argument 'extra'."},
        {"a value given to a switch",
         {"--online=yes", "--profile", "bot"},
         Action::Refuse,
         "",
         false,
         false,
         "Unexpected value after '--online'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const app::CommandLine line = app::ParseCommandLine(QStringList{"parlom4t"} + c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.refusal, c.refusal);
        if (c.action == Action::Run) {
            EXPECT_EQ(line.profile, c.profile);
            EXPECT_EQ(line.online, c.online);
            EXPECT_EQ(line.headless, c.headless);
        }
    }
}

TEST(UsageText, names_every_option_on_a_line_of_its_own) {
    const std::string usage = app::UsageText();
    EXPECT_EQ(usage.rfind("Usage: parlom4t [--profile NAME] [--online] [--headless] [--version] "
                          "[--help]\n",
                          0),
              0u);
    for (const char* option : {"\n  --profile NAME  ", "\n  --online  ", "\n  --headless  ",
                               "\n  --version  ", "\n  --help  "}) {
        SCOPED_TRACE(option);
        EXPECT_NE(usage.find(option), std::string::npos);
    }
}

TEST(VersionText, is_the_programs_title_and_the_version_the_about_box_shows) {
    // The package's version comes from the build, the About box's from the window's texts.
    const std::string about = app::kVersionText;
    ASSERT_EQ(about.rfind("Version ", 0), 0u);
    EXPECT_EQ(app::VersionText(), "Parlo-M4T II " + about.substr(8));
}

TEST(StartProfileProblem, accepts_a_profile_with_a_file_and_names_what_is_wrong_otherwise) {
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder / "PROFILES/sub.ini");
    testsupport::WriteBytes(folder / "PROFILES/bot.ini", "[IRC]\r\n");
    struct Case {
        const char* name;
        std::string profile;
        std::string problem;
    };
    const Case cases[] = {
        {"a profile with its file", "bot", ""},
        {"no file", "ghost",
         "Cannot load the profile 'ghost': there is no file " + folder.Path() +
             "PROFILES/ghost.ini."},
        {"a folder of that name", "sub",
         "Cannot load the profile 'sub': there is no file " + folder.Path() + "PROFILES/sub.ini."},
        {"a path", "../bot", "Cannot load the profile '../bot': Invalid filename."},
        {"dot dot", "..", "Cannot load the profile '..': Invalid filename."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::StartProfileProblem(folder.Path(), c.profile), c.problem);
    }
}

}  // namespace
