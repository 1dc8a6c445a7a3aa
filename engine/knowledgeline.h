// The line format the three knowledge files share, for the loader and for tools that check a
// knowledge base by the very same rules:
//   number [anything] " = " list text
// A line without " = " is a comment. The number is the text up to the line's first space; the
// list text is everything after the first " = ", verbatim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct KnowledgeLine {
    std::string_view numberText;
    std::string_view listText;
    // Whatever stands between the number's blank and " = ", such as a topic's name; the robot
    // ignores it.
    std::string_view label;
};

// Nothing for a line without " = ", which holds no entry.
std::optional<KnowledgeLine> SplitKnowledgeLine(std::string_view line);

// The items a keyword or answer line adds to its list, in order: the ";"-separated items of its
// list text. An empty list text adds none, so its line's number is never read.
std::vector<std::string_view> ListItems(const KnowledgeLine& line);

// A table number from a file: a whole number from 1 to 1000. Raises "'%s' is not a valid integer
// value" or "'%s' is not a number from 1 to 1000" with the number text.
int ReadTableNumber(std::string_view text);

// The answer-list references of one ";"-separated alternative of a reaction text: the alternative
// itself, or its "+"-separated items when it holds a "+" (a composite alternative).
std::vector<std::string> AlternativeParts(const std::string& alternative);

// One answer-list reference of a reaction text, read as reply selection reads it: an alternative
// without "+" is one part, a composite alternative has one part per "+"-separated item.
struct ReactionPart {
    std::string alternative;
    std::string part;
    bool composite;
    std::optional<std::int32_t> number;  // nothing when the part is not a whole number
};

// Every part of every ";"-separated alternative, in order.
std::vector<ReactionPart> ReactionParts(std::string_view reaction);

// Raises "'%s' is not a number from 1 to 1000" for the first answer-list number of a reaction text
// that lies outside the tables. Parts that are not numbers at all are left for reply selection,
// which reports them when the topic is answered.
void CheckReactionNumbers(std::string_view reaction);

}  // namespace engine
