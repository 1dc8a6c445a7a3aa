// The last profile the window loaded, kept in the base folder's "Parlo-M4T.ini" (section
// Program, key LastProfile), so that the next start loads it again.
#pragma once

#include <string>

namespace app {

// The remembered name (Windows-1252 bytes), or empty.
std::string ReadLastProfile(const std::string& baseDir);
// Raises UnableToWrite when the file cannot be written.
void RememberLastProfile(const std::string& baseDir, const std::string& name);

}  // namespace app
