// The command line as the program reads it, and the check of a profile named on it.
#include "app/commandline.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/mainform.h"
#include "tests/support/tempfolder.h"

namespace {

using Action = app::CommandLine::Action;

// Runs whole command lines through ParseCommandLine and compares the action, the refusal and,
// where the line is accepted, what was read from it. The first table covers starting the program,
// the second the commands that work on a profile in the terminal. The remaining tests hold the
// usage and version texts to their form and check a profile name against files in a temporary
// folder. No state passes from one test to another, and each row of a table is parsed on its own.
TEST(ParseCommandLine, reads_each_accepted_line_and_refuses_the_rest) {
    struct Case {
        const char* name;
        QStringList arguments;  // after the program name
        Action action;
        std::string profile;
        bool online;
        bool headless;
        // Empty for every row that is not refused; otherwise the complete message, so rewording
        // one in the program means changing it here too.
        std::string refusal;
    };
    // Some rows settle which rule wins. "--headless" expects online to be true as well, although
    // "--online" is not given. "--headless --help" shows help although the profile is missing, so
    // help is decided before the check for a profile.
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
        // Puts the row's name into the message of any failure below; without it a failed
        // comparison would not tell which row it came from.
        SCOPED_TRACE(c.name);
        // The program name goes in front because the parser takes the complete argument list, as
        // the program itself gets it.
        const app::CommandLine line = app::ParseCommandLine(QStringList{"parlom4t"} + c.arguments);
        EXPECT_EQ(line.action, c.action);
        // Compared for every row, so an accepted line must also leave the refusal empty.
        EXPECT_EQ(line.refusal, c.refusal);
        // What the other fields hold after a refusal, help or the version is left open: callers
        // may rely on them only when the action is Run.
        if (c.action == Action::Run) {
            EXPECT_EQ(line.profile, c.profile);
            EXPECT_EQ(line.online, c.online);
            EXPECT_EQ(line.headless, c.headless);
        }
    }
}

// The parser only collects the assignments here. It neither splits them at "=" nor asks whether
// the setting exists, so the expected texts are the arguments as typed, in Windows-1252.
TEST(ParseCommandLine, reads_the_terminal_commands_on_a_profile_and_refuses_wrong_combinations) {
    struct Case {
        const char* name;
        QStringList arguments;  // after the program name
        Action action;
        std::string profile;
        // In the order of the command line, which the comparison of the vectors checks along with
        // the texts.
        std::vector<std::string> assignments;
        std::string refusal;
    };
    // With "--set=Person/Name=Ann Lee" the first "=" ends the option and the rest is its value,
    // blank included; "IRC/Server=a=b" likewise keeps both of its signs. "--configure srv" fills
    // the same profile field as "--profile srv" would, which is why the two together are refused.
    // A refused combination names both options, so the operator sees which one to drop.
    const Case cases[] = {
        {"one value",
         {"--profile", "bot", "--set", "IRC/Port=6697"},
         Action::SetValues,
         "bot",
         {"IRC/Port=6697"},
         ""},
        {"values in their order, blanks and = kept",
         {"--set=Person/Name=Ann Lee", "--profile", "bot", "--set", "IRC/Server=a=b"},
         Action::SetValues,
         "bot",
         {"Person/Name=Ann Lee", "IRC/Server=a=b"},
         ""},
        {"a value in Windows-1252",
         {"--profile", "bot", "--set", QString::fromUtf8("Person/Location=K\u00f6ln")},
         Action::SetValues,
         "bot",
         {"Person/Location=K\xF6ln"},
         ""},
        {"show", {"--profile", "bot", "--show"}, Action::ShowSettings, "bot", {}, ""},
        {"password", {"--password", "--profile", "bot"}, Action::ReadPassword, "bot", {}, ""},
        {"configure names its profile", {"--configure", "srv"}, Action::Configure, "srv", {}, ""},
        {"help wins over a command", {"--show", "--help"}, Action::ShowHelp, "", {}, ""},
        {"set without a profile",
         {"--set", "IRC/Port=1"},
         Action::Refuse,
         "",
         {},
         "--set needs --profile."},
        {"show without a profile", {"--show"}, Action::Refuse, "", {}, "--show needs --profile."},
        {"password without a profile",
         {"--password"},
         Action::Refuse,
         "",
         {},
         "--password needs --profile."},
        {"configure with an empty name",
         {"--configure", ""},
         Action::Refuse,
         "",
         {},
         "--configure needs a name."},
        {"configure beside a profile",
         {"--configure", "srv", "--profile", "bot"},
         Action::Refuse,
         "",
         {},
         "--configure names its profile itself: drop --profile."},
        {"two commands",
         {"--profile", "bot", "--show", "--password"},
         Action::Refuse,
         "",
         {},
         "--show and --password cannot be combined."},
        {"a command while going online",
         {"--profile", "bot", "--show", "--online"},
         Action::Refuse,
         "",
         {},
         "--show and --online cannot be combined."},
        {"a command headless",
         {"--profile", "bot", "--set", "IRC/Port=1", "--headless"},
         Action::Refuse,
         "",
         {},
         "--set and --headless cannot be combined."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh result, so the assignments of one row cannot show up in the next.
        const app::CommandLine line = app::ParseCommandLine(QStringList{"parlom4t"} + c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.refusal, c.refusal);
        // Help and refusals carry no profile or assignments worth relying on. For the other
        // commands the assignments are compared too, so "--show" and "--password" must leave them
        // empty.
        if (c.action != Action::Refuse && c.action != Action::ShowHelp) {
            EXPECT_EQ(line.profile, c.profile);
            EXPECT_EQ(line.assignments, c.assignments);
        }
    }
}

TEST(UsageText, names_every_option_on_a_line_of_its_own) {
    const std::string usage = app::UsageText();
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the text begins with this line.
    EXPECT_EQ(usage.rfind("Usage: parlom4t [--profile NAME] [--online] [--headless] [--version] "
                          "[--help]\n",
                          0),
              0u);
    // The line break and two blanks in front tie each option to the start of a line of the list,
    // so the mention in the "Usage:" line above does not count. The two blanks behind end the
    // option's column: "--profile" without its NAME would not match.
    for (const char* option : {"\n  --profile NAME  ", "\n  --online  ", "\n  --headless  ",
                               "\n  --version  ", "\n  --help  ", "\n  --set SECTION/KEY=VALUE  ",
                               "\n  --show  ", "\n  --password  ", "\n  --configure NAME  "}) {
        SCOPED_TRACE(option);
        EXPECT_NE(usage.find(option), std::string::npos);
    }
}

TEST(VersionText, is_the_programs_title_and_the_version_the_about_box_shows) {
    // The package's version comes from the build, the About box's from the window's texts.
    const std::string about = app::kVersionText;
    // Has to hold before the next line may run: "Version " is 8 characters long, and substr(8)
    // cuts exactly those off. On a shorter text substr would throw.
    ASSERT_EQ(about.rfind("Version ", 0), 0u);
    EXPECT_EQ(app::VersionText(), "Parlo-M4T II " + about.substr(8));
}

// An empty answer means the profile can be started; any other is the message for the operator. The
// name is judged before the disk is asked, as the two kinds of message show.
TEST(StartProfileProblem, accepts_a_profile_with_a_file_and_names_what_is_wrong_otherwise) {
    testsupport::TempFolder folder;
    // Makes a folder whose name ends in ".ini", so the check must ask for a regular file and not
    // just for something of that name. It also creates PROFILES, which the next line writes into.
    std::filesystem::create_directories(folder / "PROFILES/sub.ini");
    testsupport::WriteBytes(folder / "PROFILES/bot.ini", "[IRC]\r\n");
    struct Case {
        const char* name;
        std::string profile;
        std::string problem;
    };
    // The expected paths put "PROFILES/" directly behind the folder's path, so that path has to
    // end in a slash. "../bot" is refused for its form with "Invalid filename.", not looked up and
    // then reported as absent.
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
        // Base folder and name are passed in, so the check needs neither a window nor a loaded
        // profile.
        EXPECT_EQ(app::StartProfileProblem(folder.Path(), c.profile), c.problem);
    }
}

}  // namespace
