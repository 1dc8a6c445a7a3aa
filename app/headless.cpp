// The unattended robot's start, run and end.
#include "app/headless.h"

#include <QCoreApplication>
#include <exception>
#include <iostream>

#include "app/appstate.h"
#include "app/consolefrontend.h"
#include "app/robot.h"
#include "app/terminationsignals.h"
#include "platform/localtime.h"
#include "profiles/profilelock.h"

namespace app {

int RunHeadless(int argc, char* argv[], const CommandLine& commandLine) {
    // The application object sees the program name only; the command line was read already.
    int applicationArgc = argc > 0 ? 1 : 0;
    QCoreApplication application(applicationArgc, argv);

    AppState state;
    ConsoleFrontEnd console(std::cout, std::cerr, platform::LocalLongTime);
    Robot robot(state, console);
    const auto guarded = [&console](auto&& operation) {
        try {
            operation();
            return true;
        } catch (const std::exception& error) {
            console.ShowError(error.what());
            return false;
        }
    };

    if (!guarded([&] { robot.StartUp(); })) {
        return 1;
    }
    state.CurrentProfile = commandLine.profile;

    bool closing = false;
    TerminationSignals termination([&](int) {
        if (closing) {
            return;  // a second signal while the first one's close request waits: the first decides
        }
        closing = true;
        guarded([&] { robot.CloseRequest(); });
        QCoreApplication::quit();
    });

    try {
        robot.GoOnline();
    } catch (const profiles::ProfileInUse& error) {
        // Another robot answers on this profile already: a service manager must not take that
        // for a failure to retry.
        console.ShowError(error.what());
        return kExitProfileInUse;
    } catch (const std::exception& error) {
        console.ShowError(error.what());
        return 1;
    }
    // A signal while the connection opened has called the try off and closed already.
    if (closing) {
        return 0;
    }
    QCoreApplication::exec();
    return 0;
}

}  // namespace app
