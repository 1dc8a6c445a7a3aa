// Placeholder filling.
#include "engine/placeholders.h"

#include <array>
#include <string_view>

namespace engine {

namespace {

struct Placeholder {
    std::string_view text;
    profiles::Setting setting;
};

constexpr std::array<Placeholder, 9> kPlaceholders{{
    {"[NAME]", profiles::Setting::Name},
    {"[LOCATION]", profiles::Setting::Location},
    {"[SIZE]", profiles::Setting::Size},
    {"[EYECOLOR]", profiles::Setting::EyeColor},
    {"[HAIRCOLOR]", profiles::Setting::HairColor},
    {"[FIGURE]", profiles::Setting::Figure},
    {"[AGE]", profiles::Setting::Age},
    {"[SEX]", profiles::Setting::Sex},
    {"[HOBBIES]", profiles::Setting::Hobbies},
}};

}  // namespace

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
