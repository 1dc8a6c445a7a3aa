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
    return KnowledgeLine{line.substr(0, line.find(' ')), line.substr(equals + 3)};
}

int ReadTableNumber(std::string_view text) {
    const std::int32_t number = platform::ParseWholeNumber(text);
    if (number < 1 || number > kTableSize)
        throw platform::NotANumberFrom1To100(text);
    return number;
}

void CheckReactionNumbers(std::string_view reaction) {
    const int alternatives = CountItems(reaction, ';');
    for (int a = 1; a <= alternatives; ++a) {
        const std::string alternative = GetItem(reaction, a, ';');
        const int parts = CountItems(alternative, '+');
        for (int p = 1; p <= parts; ++p) {
            const std::string part = GetItem(alternative, p, '+');
            const auto number = platform::TryParseWholeNumber(part, true);
            if (number && (*number < 1 || *number > kTableSize))
                throw platform::NotANumberFrom1To100(part);
        }
    }
}

}  // namespace engine
