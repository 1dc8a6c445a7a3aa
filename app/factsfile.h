// The user's facts file, "facts.PM2" in the user's folder beside "memory.PM2": one
// "name = value" line per fact the user told (Windows-1252, CR LF). Like the memory file it is
// replaced whole through a temporary file and a rename, and a write that fails goes where the
// robot's file writes tell it, so the answer still goes out.
#pragma once

#include <string>

#include "app/filewrites.h"
#include "engine/userfacts.h"

namespace app {

// UserDir + "/facts.PM2"
std::string UserFactsPath(const std::string& baseDir, const std::string& nick);

// The nick's facts from their file; none without a file. Reading errors raise platform::Error.
void LoadUserFacts(const std::string& baseDir, const std::string& nick, engine::UserFacts& facts,
                   const FileWrites& writes = {});

// Replaces the facts file with facts. A file that already holds these bytes is left alone, and
// no file is made for a user who has told nothing. A failure goes where writes tells.
void SaveUserFacts(const std::string& baseDir, const std::string& nick,
                   const engine::UserFacts& facts, const FileWrites& writes = {});

}  // namespace app
