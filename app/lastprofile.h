// The last profile the window loaded, kept in the base folder's "Parlo-M4T.ini" (section
// Program, key LastProfile), so that the next start loads it again.
#pragma once

#include <string>

#include "platform/inifile.h"

namespace app {

// The program's own settings file in the base folder, "Parlo-M4T.ini"; its section "Program"
// also keeps where the main window was.
platform::IniFile ProgramSettings(const std::string& baseDir);
inline constexpr const char* kProgramSection = "Program";

// The remembered name (Windows-1252 bytes), or empty.
std::string ReadLastProfile(const std::string& baseDir);
// Raises UnableToWrite when the file cannot be written.
void RememberLastProfile(const std::string& baseDir, const std::string& name);

}  // namespace app
