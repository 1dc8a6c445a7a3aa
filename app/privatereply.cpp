// One private message's reply with the sender's memory.
#include "app/privatereply.h"

#include "app/replychoice.h"
#include "app/userfiles.h"
#include "platform/randomsource.h"

namespace app {

std::string ReplyWithMemory(const engine::KnowledgeBase& knowledge, engine::UsedFlags& flags,
                            const profiles::SettingsReader& settings, const std::string& baseDir,
                            const std::string& nick, const std::string& message,
                            engine::ReplyTrace* trace, const FileWrites& writes) {
    LoadUserMemory(baseDir, nick, flags, writes);

    platform::ClockRandom random;
    std::string answer =
        ChooseReply(message, knowledge, flags, settings, baseDir, random, trace, writes);

    SaveUserMemory(baseDir, nick, flags, writes);
    return answer;
}

}  // namespace app
