// The working folder, which is the base folder. A development build works in the folder it is
// started in (run.sh starts it in run/). An installed program works in the user's data folder,
// $XDG_DATA_HOME/parlom4t (~/.local/share/parlom4t by default), wherever the menu or a service
// manager starts it, and takes its default knowledge base from <prefix>/share/parlom4t.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// The shared data folder of an installed program: <prefix>/share/parlom4t beside the
// <prefix>/bin the program lies in, holding the default knowledge base. Nothing for a program
// that is not laid out like that (a build tree).
std::optional<std::filesystem::path> InstalledDataDir(const std::filesystem::path& program);

// $XDG_DATA_HOME/parlom4t when that variable names an absolute path, else
// $HOME/.local/share/parlom4t. Raises an error when neither can be found.
std::filesystem::path UserDataDir(const char* xdgDataHome, const char* home);

// Creates folder when needed and copies into it each default knowledge file it does not have;
// a file that is there, edited or not, is never replaced.
void PrepareWorkingFolder(const std::filesystem::path& folder,
                          const std::filesystem::path& defaults);

// For an installed program: prepares the user's data folder and makes it the working directory.
// A development build keeps the working directory it was started in.
void EnterWorkingFolder();

// BaseDir: the working directory with a "/" at the end.
std::string WorkingBaseDir();

}  // namespace app
