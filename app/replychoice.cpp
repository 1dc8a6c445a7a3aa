// One reply, with the unmatched-message log.
#include "app/replychoice.h"

#include "app/profilepersona.h"
#include "engine/placeholders.h"
#include "platform/textfile.h"

namespace app {

std::string ChooseReply(const std::string& message, const engine::KnowledgeBase& knowledge,
                        engine::UsedFlags& flags, const profiles::Profile& profile,
                        const std::string& baseDir, platform::RandomSource& random,
                        engine::ReplyTrace* trace) {
    const ProfilePersona persona(profile);
    engine::ReplyContext context{knowledge, flags, persona, random, trace};
    engine::DrawnReply drawn = engine::DrawReply(message, context);
    if (!drawn.matched && profile.ReadSwitch(profiles::Setting::SaveUnknownReply))
        platform::AppendLine(baseDir + "UnknownReply.log", message);
    return engine::FillPlaceholders(std::move(drawn.answer), persona);
}

}  // namespace app
