// The program's command line: parlom4t [--profile NAME] [--online] [--headless] [--version]
// [--help], and the terminal commands that set up a profile without a window (--set, --show,
// --password, --configure). Read before any application object exists, so that all of these and
// a refused line need no display.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "platform/filecalls.h"

namespace app {

struct CommandLine {
    enum class Action {
        Run,
        ShowHelp,
        ShowVersion,
        Refuse,
        SetValues,     // --set: write the assignments into the profile
        ShowSettings,  // --show
        ReadPassword,  // --password: the SASL password from standard input
        Configure,     // --configure NAME: the wizard
    };
    Action action = Action::Run;
    std::string profile;  // Windows-1252 bytes; empty when none was given (--configure's name)
    std::vector<std::string> assignments;  // each --set's SECTION/KEY=VALUE, Windows-1252
    bool online = false;                   // press Online once start-up is done
    bool headless = false;                 // no window: the console front end on a core application
    std::string refusal;                   // what was wrong, for Action::Refuse
};

// arguments[0] is the program itself. --headless needs --profile and implies --online; --online
// needs --profile. --set, --show and --password need --profile, --configure names its profile
// itself; each of these four stands without the others, --online and --headless. --help wins
// over --version, both over every other check.
CommandLine ParseCommandLine(const QStringList& arguments);

// The usage text shown by --help and after a refused command line.
std::string UsageText();
// The program's title and the project's version (platform/version.h), as --version prints them.
std::string VersionText();

// Why the named profile cannot be loaded at start from baseDir (a name the profile store
// refuses, or one without a file), or empty when it can.
std::string StartProfileProblem(const std::string& baseDir, const std::string& name,
                                const platform::FileCalls& calls = platform::SystemFileCalls());

}  // namespace app
