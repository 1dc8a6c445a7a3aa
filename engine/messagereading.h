// How the robot reads a message before matching it: normalised, then, word by word from the
// left, a short form replaced by its words (the longest short form first, a replacement never
// read again), a stretched word shortened and a typo mended, unless a dictionary accepts the word
// as typed. Only matching sees the result; the message itself is what is logged and mirrored.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/substitutions.h"
#include "engine/worddictionary.h"
#include "engine/wordrepair.h"

namespace engine {

// One change: what was typed and what is read in its place.
struct ReadChange {
    std::string typed;
    std::string read;
    std::optional<std::size_t> rule;  // the substitution rule (into Rules) that made it, if one

    friend bool operator==(const ReadChange&, const ReadChange&) = default;
};

struct MessageReading {
    std::string text;                 // the normalised words the patterns are matched against
    std::vector<ReadChange> changes;  // in message order; empty when text is the normalised message
};

// repairTypos is asked only when a typo would be mended, and dictionary (nothing when none could
// be loaded, or when the function is empty) only when a word would change, so most messages cost
// no setting read and no dictionary look-up. Without a dictionary no typo is mended and no end
// double is read away.
MessageReading ReadMessage(std::string_view message, const Substitutions& substitutions,
                           const WordRepair& repair, const std::function<bool()>& repairTypos,
                           const std::function<const WordDictionary*()>& dictionary = {});

}  // namespace engine
