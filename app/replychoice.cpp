// One reply, with the unmatched-message log.
#include "app/replychoice.h"

#include "app/profilepersona.h"
#include "engine/placeholders.h"
#include "engine/userplaceholders.h"
#include "platform/textfile.h"
#include "profiles/profilefile.h"

namespace app {

std::string ChooseReply(const std::string& message, const engine::KnowledgeBase& knowledge,
                        engine::UsedFlags& flags, const profiles::SettingsReader& settings,
                        const std::string& baseDir, platform::RandomSource& random,
                        engine::ReplyTrace* trace, const FileWrites& writes,
                        const ReplyUser* user) {
    const ProfilePersona persona(settings);
    engine::UserFacts noFacts;
    // Without a user, or with one that has no facts, the captures go into the local noFacts and
    // are gone when this call returns. With facts, they change the caller's own object.
    engine::UserFacts& facts = user != nullptr && user->facts != nullptr ? *user->facts : noFacts;
    engine::ReplyContext context{knowledge, flags, persona, random, trace, &facts};
    engine::DrawnReply drawn = engine::DrawReply(message, context);
    if (!drawn.matched && settings.ReadSwitch(profiles::Setting::SaveUnknownReply)) {
        const std::string path = baseDir + "UnknownReply.log";
        writes.Attempt(path, [&] { platform::AppendLine(path, message, writes.Calls()); });
    }
    // The inner call fills the persona's placeholders before the outer one puts in the nick and
    // facts. In this order, a persona placeholder that a user typed into a fact or chose as a nick
    // is not filled in by the persona pass.
    return engine::FillUserPlaceholders(engine::FillPlaceholders(std::move(drawn.answer), persona),
                                        user != nullptr ? user->nick : std::string(), facts,
                                        trace != nullptr ? &trace->filled : nullptr);
}

}  // namespace app
