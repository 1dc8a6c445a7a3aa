// The knowledge files' line format.
#include "engine/knowledgeline.h"

#include <string>

#include "engine/delimitedlist.h"
#include "engine/knowledgerules.h"
#include "engine/reactionconditions.h"
#include "platform/error.h"
#include "platform/wholenumber.h"

namespace engine {

// Cuts a line of text into views of its number, label and list text, then breaks list and reaction
// texts into smaller items. SplitKnowledgeLine and ListItems copy nothing, so their views last
// only as long as the line's own characters; the reaction functions return copies.
// CheckReactionNumbers works on what ReactionParts yields, which in turn splits each alternative
// with AlternativeParts, so all three agree on what a part is.
std::optional<KnowledgeLine> SplitKnowledgeLine(std::string_view line) {
    const std::size_t equals = line.find(" = ");
    if (equals == std::string_view::npos)
        return std::nullopt;
    // The first blank is at the latest the one that begins " = ".
    const std::size_t blank = line.find(' ');
    // "12 greeting = a;b" has blank 2 and equals 11, so the label is "greeting"; in "12 = a" both
    // are 2 and the label is empty.
    const std::string_view label =
        blank < equals ? line.substr(blank + 1, equals - blank - 1) : std::string_view();
    return KnowledgeLine{line.substr(0, blank), line.substr(equals + 3), label};
}

std::vector<std::string_view> ListItems(const KnowledgeLine& line) {
    std::vector<std::string_view> items;
    if (line.listText.empty())
        return items;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = line.listText.find(';', begin);
        if (end == std::string_view::npos)
            break;
        items.push_back(line.listText.substr(begin, end - begin));
        begin = end + 1;
    }
    // What follows the last ";" is an item even when empty: "a;b;" gives "a", "b" and "".
    items.push_back(line.listText.substr(begin));
    return items;
}

int ReadTableNumber(std::string_view text) {
    const std::int32_t number = platform::ParseWholeNumber(text);
    if (!IsTableNumber(number))
        throw platform::NotANumberFrom1To1000(text);
    return number;
}

std::vector<std::string> AlternativeParts(const std::string& alternative) {
    if (alternative.find('+') == std::string::npos)
        return {alternative};
    std::vector<std::string> parts;
    const int count = CountItems(alternative, '+');
    for (int p = 1; p <= count; ++p)
        parts.push_back(GetItem(alternative, p, '+'));
    return parts;
}

std::vector<ReactionPart> ReactionParts(std::string_view reaction) {
    std::vector<ReactionPart> parts;
    const int alternatives = CountItems(reaction, ';');
    for (int a = 1; a <= alternatives; ++a) {
        const std::string alternative = GetItem(reaction, a, ';');
        // Conditions on the user's facts ("31?name") say when, not what is drawn.
        const std::vector<std::string> alternativeParts =
            AlternativeParts(std::string(WithoutConditions(alternative)));
        const bool composite = alternative.find('+') != std::string::npos;
        for (const std::string& part : alternativeParts) {
            // Reply selection reads list numbers with blanks allowed in front.
            const auto number = platform::TryParseWholeNumber(part, true);
            // The alternative is kept with its conditions, while part and number come from the
            // text without them.
            parts.push_back({alternative, part, composite, number});
        }
    }
    return parts;
}

void CheckReactionNumbers(std::string_view reaction) {
    for (const ReactionPart& part : ReactionParts(reaction)) {
        // A part without a number passes; 0 or 1001 raises, and the parts after it are not looked
        // at.
        if (part.number && !IsTableNumber(*part.number))
            throw platform::NotANumberFrom1To1000(part.part);
    }
}

}  // namespace engine
