// Program entry: the command line, the working folder, then a terminal command on a profile, the
// windows on an application object or the robot alone on a core application.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <iostream>

#include "app/commandline.h"
#include "app/headless.h"
#include "app/profilecommands.h"
#include "app/program.h"
#include "app/terminationsignals.h"
#include "app/workingfolder.h"
#include "platform/localtime.h"
#include "platform/utf8.h"

namespace {

QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

int RunWindows(int argc, char* argv[], const app::CommandLine& commandLine) {
    // The application object sees the program name only; the command line was read already.
    int applicationArgc = argc > 0 ? 1 : 0;
    QApplication application(applicationArgc, argv);
    QApplication::setFont(app::ProgramFont());

    app::Program program;
    // A service manager's stop acts like closing the window: the quit, at most its short wait,
    // then the end, even while a dialog of the window has its own loop running.
    const app::TerminationSignals termination([&program](int) {
        program.MainForm.close();
        QApplication::quit();
    });
    if (!commandLine.profile.empty()) {
        program.LoadProfile(commandLine.profile);
    }
    program.MainForm.show();
    if (commandLine.online) {
        // Once the event loop runs, as if the operator pressed the button.
        QTimer::singleShot(0, program.MainForm.OnlineButton(),
                           [&program] { program.MainForm.OnlineButton()->click(); });
    }
    QApplication::exec();
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before any thread: the local times of the logs and the list then cost no look at the zone.
    platform::ReadTimeZoneOnce();
    const app::CommandLine commandLine = app::ParseCommandLine(Arguments(argc, argv));
    switch (commandLine.action) {
        case app::CommandLine::Action::ShowHelp:
            std::cout << app::UsageText();
            return 0;
        case app::CommandLine::Action::ShowVersion:
            std::cout << app::VersionText() << "\n";
            return 0;
        case app::CommandLine::Action::Refuse:
            std::cerr << "parlom4t: " << commandLine.refusal << "\n\n" << app::UsageText();
            return 2;
        default:
            break;
    }

    try {
        app::EnterWorkingFolder();
    } catch (const std::exception& error) {
        std::cerr << "parlom4t: " << error.what() << "\n";
        return 1;
    }
    const std::string baseDir = app::WorkingBaseDir();
    switch (commandLine.action) {
        case app::CommandLine::Action::SetValues:
            return app::SetProfileValues(baseDir, commandLine.profile, commandLine.assignments,
                                         std::cout, std::cerr);
        case app::CommandLine::Action::ShowSettings:
            return app::ShowProfile(baseDir, commandLine.profile, std::cout, std::cerr);
        case app::CommandLine::Action::ReadPassword:
            return app::ReadProfilePassword(baseDir, commandLine.profile, std::cin, std::cout,
                                            std::cerr);
        case app::CommandLine::Action::Configure:
            return app::ConfigureProfile(baseDir, commandLine.profile, std::cin, std::cout,
                                         std::cerr);
        default:
            break;
    }
    if (!commandLine.profile.empty()) {
        const std::string problem = app::StartProfileProblem(baseDir, commandLine.profile);
        if (!problem.empty()) {
            // Texts built from a profile name are Windows-1252 bytes; the terminal reads UTF-8.
            std::cerr << "parlom4t: " << platform::Cp1252ToUtf8(problem) << "\n";
            return 2;
        }
    }
    if (commandLine.headless) {
        return app::RunHeadless(argc, argv, commandLine);
    }
    return RunWindows(argc, argv, commandLine);
}
