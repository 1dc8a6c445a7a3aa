// One private message's reply with the sender's memory.
#include "app/privatereply.h"

#include "app/factsfile.h"
#include "app/replychoice.h"
#include "app/userfiles.h"
#include "platform/randomsource.h"

namespace app {

std::string ReplyWithMemory(const engine::KnowledgeBase& knowledge, engine::UsedFlags& flags,
                            const profiles::SettingsReader& settings, const std::string& baseDir,
                            const std::string& nick, const std::string& message,
                            engine::ReplyTrace* trace, const FileWrites& writes) {
    LoadUserMemory(baseDir, nick, flags, writes);
    // Starts empty for each message, so facts carry over between messages only through the nick's
    // file.
    engine::UserFacts facts;
    LoadUserFacts(baseDir, nick, facts, writes);

    platform::ClockRandom random;
    // The reply works on this same facts object through the pointer, so facts must outlive the
    // call, and whatever the reply changes in it is what gets saved below.
    const ReplyUser user{nick, &facts};
    std::string answer =
        ChooseReply(message, knowledge, flags, settings, baseDir, random, trace, writes, &user);

    SaveUserMemory(baseDir, nick, flags, writes);
    SaveUserFacts(baseDir, nick, facts, writes);
    // Taken after the reply, so a fact added while answering this message is listed too.
    if (trace != nullptr)
        trace->known = facts.All();
    return answer;
}

}  // namespace app
