// Placeholder filling.
#include "engine/placeholders.h"

namespace engine {

std::string FillPlaceholders(std::string answer, const profiles::Profile& profile) {
    for (const Placeholder& placeholder : kPlaceholders) {
        const std::size_t at = answer.find(placeholder.text);
        if (at == std::string::npos)
            continue;
        std::string value = profile.Read(placeholder.setting);
        if (placeholder.setting == profiles::Setting::Sex)
            value = value == "0" ? "m\xE4nnlich" : "weiblich";
        answer.insert(at, value);
        // Searched again: a value holding its own placeholder loses that copy, not the answer.
        answer.erase(answer.find(placeholder.text), placeholder.text.size());
    }
    return answer;
}

}  // namespace engine
