// Placeholder filling.
#include "engine/placeholders.h"

namespace engine {

std::string FillPlaceholders(std::string answer, const Persona& persona) {
    for (const Placeholder& placeholder : kPlaceholders) {
        const std::size_t at = answer.find(placeholder.text);
        if (at == std::string::npos)
            continue;
        std::string value = persona.Fact(placeholder.fact);
        if (placeholder.fact == PersonaFact::Sex)
            value = value == "0" ? "m\xE4nnlich" : "weiblich";
        answer.insert(at, value);
        // Searched again: a value holding its own placeholder loses that copy, not the answer.
        answer.erase(answer.find(placeholder.text), placeholder.text.size());
    }
    return answer;
}

}  // namespace engine
