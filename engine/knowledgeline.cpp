// The knowledge files' line format.
#include "engine/knowledgeline.h"

#include <string>

#include "engine/delimitedlist.h"
#include "engine/patternindex.h"
#include "platform/error.h"
#include "platform/wholenumber.h"

namespace engine {

std::optional<KnowledgeLine> SplitKnowledgeLine(std::string_view line) {
    const std::size_t equals = line.find(" = ");
    if (equals == std::string_view::npos)
        return std::nullopt;
    // The first blank is at the latest the one that begins " = ".
    const std::size_t blank = line.find(' ');
    const std::string_view label =
        blank < equals ? line.substr(blank + 1, equals - blank - 1) : std::string_view();
    return KnowledgeLine{line.substr(0, blank), line.substr(equals + 3), label};
}

int ReadTableNumber(std::string_view text) {
    const std::int32_t number = platform::ParseWholeNumber(text);
    if (number < 1 || number > kTableSize)
        throw platform::NotANumberFrom1To100(text);
    return number;
}

std::vector<ReactionPart> ReactionParts(std::string_view reaction) {
    std::vector<ReactionPart> parts;
    const int alternatives = CountItems(reaction, ';');
    for (int a = 1; a <= alternatives; ++a) {
        const std::string alternative = GetItem(reaction, a, ';');
        const bool composite = alternative.find('+') != std::string::npos;
        const int count = composite ? CountItems(alternative, '+') : 1;
        for (int p = 1; p <= count; ++p) {
            std::string part = composite ? GetItem(alternative, p, '+') : alternative;
            // Reply selection reads list numbers with blanks allowed in front.
            const auto number = platform::TryParseWholeNumber(part, true);
            parts.push_back({alternative, std::move(part), composite, number});
        }
    }
    return parts;
}

void CheckReactionNumbers(std::string_view reaction) {
    for (const ReactionPart& part : ReactionParts(reaction)) {
        if (part.number && (*part.number < 1 || *part.number > kTableSize))
            throw platform::NotANumberFrom1To100(part.part);
    }
}

}  // namespace engine
