// The profiles as files in BaseDir + "PROFILES": the rule for their names, listing them, and
// creating and deleting one. Plain functions over the base folder, so that the profile dialog
// and the command line share one rule and tests need no window. Names are Windows-1252 bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/filecalls.h"

namespace profiles {

// Raises "Invalid filename" for a name that would not stay a plain file in the profile folder:
// one holding "/" or NUL, or the names "." and "..". Every other name passes, the empty one too:
// the dialog's buttons and the command line refuse an empty name before it gets here.
void CheckProfileName(const std::string& name);

// The name of every entry of the profile folder that ends in ".ini" (hidden entries and folders
// as well), without that ending, in byte order; none when there is no profile folder.
std::vector<std::string> ListProfiles(
    const std::string& baseDir, const platform::FileCalls& calls = platform::SystemFileCalls());

// Creates the profile folder when it is missing; raises the system's error when that fails.
void MakeProfileFolder(const std::string& baseDir,
                       const platform::FileCalls& calls = platform::SystemFileCalls());

// Makes the named profile an empty file, the folder first when it is missing: a new profile, or
// an existing one cut to nothing, so that every setting is back at its default. Raises "Invalid
// filename" for a refused name and the system's error when the file cannot be made.
void CreateProfile(const std::string& baseDir, const std::string& name,
                   const platform::FileCalls& calls = platform::SystemFileCalls());

// True when something other than a folder stands at the profile's file path. Raises "Invalid
// filename" for a refused name.
bool ProfileExists(const std::string& baseDir, const std::string& name,
                   const platform::FileCalls& calls = platform::SystemFileCalls());

// Removes the profile's file. A failed deletion is not reported: a listing afterwards shows what
// is left. Raises "Invalid filename" for a refused name.
void DeleteProfile(const std::string& baseDir, const std::string& name,
                   const platform::FileCalls& calls = platform::SystemFileCalls());

}  // namespace profiles
