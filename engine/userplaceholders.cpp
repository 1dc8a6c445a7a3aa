// The user's placeholders.
#include "engine/userplaceholders.h"

#include <algorithm>
#include <optional>

#include "engine/captures.h"
#include "engine/matcher.h"

namespace engine {

namespace {

// The closing bracket is part of this marker and the colon part of the next, so "[USERS]" matches
// neither and stays ordinary text.
constexpr std::string_view kUser = "[USER]";
constexpr std::string_view kUserFact = "[USER:";

struct Found {
    std::size_t length = 0;      // of the placeholder, brackets included
    std::string fact;            // lower-cased; empty for "[USER]"
    // Points into the answer handed to PlaceholderAt, so it is valid only as long as that text is.
    std::string_view otherwise;  // the text after "|"
};

// The user placeholder that begins at answer[at], if one does.
std::optional<Found> PlaceholderAt(std::string_view answer, std::size_t at) {
    const std::string_view rest = answer.substr(at);
    if (rest.substr(0, kUser.size()) == kUser)
        return Found{kUser.size(), {}, {}};
    if (rest.substr(0, kUserFact.size()) != kUserFact)
        return std::nullopt;
    // The first "]" ends the placeholder, so the text after "|" cannot hold one. For
    // "[USER:name|you]" close is 14, inside is "name|you", bar is 4 and the length is 15.
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view inside = rest.substr(kUserFact.size(), close - kUserFact.size());
    const std::size_t bar = inside.find('|');
    // Without a "|" bar is npos, and substr then takes all of inside as the name.
    const std::string_view name = inside.substr(0, bar);
    if (!IsFactName(name))
        return std::nullopt;
    return Found{close + 1, LowerAscii(name),
                 bar == std::string_view::npos ? std::string_view() : inside.substr(bar + 1)};
}

std::string WithoutControlBytes(std::string_view text) {
    std::string clean;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the comparison with
        // 0x20, which would drop accented letters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F)
            clean.push_back(c);
    }
    return clean;
}

}  // namespace

// A fact used twice is listed twice; "[USER]" has an empty fact and is left out.
std::vector<std::string> FactsUsed(std::string_view answer) {
    std::vector<std::string> facts;
    for (std::size_t at = answer.find('['); at != std::string_view::npos;
         at = answer.find('[', at + 1)) {
        const std::optional<Found> found = PlaceholderAt(answer, at);
        if (found && !found->fact.empty())
            facts.push_back(found->fact);
    }
    return facts;
}

// Text after "|" does not count as knowing: "[USER:name|you]" gives false until the name is told,
// though FillUserPlaceholders could still fill it. An answer with only "[USER]" gives true.
bool CanFill(std::string_view answer, const UserFacts& facts) {
    if (answer.find(kUserFact) == std::string_view::npos)
        return true;
    const std::vector<std::string> used = FactsUsed(answer);
    return std::all_of(used.begin(), used.end(),
                       [&](const std::string& fact) { return facts.Knows(fact); });
}

std::string FillUserPlaceholders(std::string_view answer, std::string_view nick,
                                 const UserFacts& facts, std::vector<FilledPlaceholder>* filled) {
    if (answer.find("[USER") == std::string_view::npos)
        return std::string(answer);
    std::string result;
    result.reserve(answer.size());
    std::size_t at = 0;
    while (at < answer.size()) {
        const std::optional<Found> found =
            answer[at] == '[' ? PlaceholderAt(answer, at) : std::nullopt;
        // Only one byte is copied, so the scan goes on right behind a "[" that begins no
        // placeholder: "[[USER]" becomes "[" and the nick.
        if (!found) {
            result.push_back(answer[at++]);
            continue;
        }
        std::string value;
        if (found->fact.empty()) {
            value = WithoutControlBytes(nick);
        } else if (const std::string* told = facts.Find(found->fact)) {
            value = *told;
        } else {
            value = WithoutControlBytes(found->otherwise);
        }
        // Entries are appended; what the caller's list already held stays.
        if (filled != nullptr)
            filled->emplace_back(std::string(answer.substr(at, found->length)), value);
        result += value;
        at += found->length;
    }
    return result;
}

}  // namespace engine
