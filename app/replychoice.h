// The robot's answer to one private message: the engine draws it, an unmatched message is kept
// for the knowledge-base authors when the profile asks for that, and the persona's facts are
// filled in.
#pragma once

#include <string>

#include "app/filewrites.h"
#include "engine/knowledgebase.h"
#include "engine/replyselection.h"
#include "engine/usedflags.h"
#include "platform/randomsource.h"
#include "profiles/settingsreader.h"

namespace app {

// Who is being answered: the nick that "[USER]" stands for and their facts, which the message's
// captures change and "[USER:name]" reads.
struct ReplyUser {
    std::string nick;
    engine::UserFacts* facts = nullptr;
};

// The answer to message as engine::DrawReply draws it with the profile's pattern rule. When no
// pattern matched and the profile's SaveUnknownReply is exactly "TRUE" (read at that moment), the
// message is then appended to baseDir + "UnknownReply.log" (baseDir ends with "/"); only after
// that are the placeholders filled. The answer is drawn first, so an empty list 1 fails without a
// log entry. Raises what drawing raises; a failed write of the log goes where writes tells. The
// user's placeholders are filled last (without a user: an empty nick and no facts).
std::string ChooseReply(const std::string& message, const engine::KnowledgeBase& knowledge,
                        engine::UsedFlags& flags, const profiles::SettingsReader& settings,
                        const std::string& baseDir, platform::RandomSource& random,
                        engine::ReplyTrace* trace = nullptr, const FileWrites& writes = {},
                        const ReplyUser* user = nullptr);

}  // namespace app
