// The robot without a window: the same core on a core application, the console as its front
// end. It goes online with the given profile at once and runs until SIGTERM or SIGINT, which act
// like closing the window (the quit, the wait for the server, then the end).
#pragma once

#include "app/commandline.h"

namespace app {

// Another robot holds the profile.
inline constexpr int kExitProfileInUse = 3;

// Returns the exit status: 0 after a termination signal, 1 when start-up or going online
// failed, kExitProfileInUse when another robot holds the profile (what would be an error box is
// on the error stream).
int RunHeadless(int argc, char* argv[], const CommandLine& commandLine);

}  // namespace app
