// The robot's answer to one private message together with the sender's topic memory. The robot's
// conversation handler and the authors' chat console both answer through here, so what an author
// tries at the console is what users get on the network.
#pragma once

#include <string>

#include "app/filewrites.h"
#include "engine/knowledgebase.h"
#include "engine/replyselection.h"
#include "engine/usedflags.h"
#include "profiles/settingsreader.h"

namespace app {

// Fills flags from the nick's memory file (creating the folder and file the first time) and reads
// the nick's facts, chooses the reply with a clock-seeded random source, and saves the flags and
// the facts back; the trace then lists every fact the nick has told. A failure of the reply
// raises before the memory is saved, as it does in the robot. Failed writes of the memory and of
// the unmatched-message log go where writes tells.
std::string ReplyWithMemory(const engine::KnowledgeBase& knowledge, engine::UsedFlags& flags,
                            const profiles::SettingsReader& settings, const std::string& baseDir,
                            const std::string& nick, const std::string& message,
                            engine::ReplyTrace* trace = nullptr, const FileWrites& writes = {});

}  // namespace app
