// Drawing a reaction alternative under conditions.
#include "engine/reactionconditions.h"

#include <algorithm>

#include "engine/delimitedlist.h"

namespace engine {

// Without a "?" find gives npos, and substr then returns the whole text. The result is a view into
// alternative, so it lasts only as long as that text.
std::string_view WithoutConditions(std::string_view alternative) {
    return alternative.substr(0, alternative.find('?'));
}

std::vector<std::string> RequiredFacts(std::string_view alternative) {
    std::vector<std::string> facts;
    std::size_t mark = alternative.find('?');
    while (mark != std::string_view::npos) {
        const std::size_t next = alternative.find('?', mark + 1);
        // "31?name?age" gives "name" and "age". A bare "31?" gives one empty name, so it still
        // counts as conditional and not as plain.
        facts.emplace_back(alternative.substr(
            mark + 1, next == std::string_view::npos ? std::string_view::npos : next - mark - 1));
        mark = next;
    }
    return facts;
}

DrawnAlternative DrawAlternative(const std::string& reaction, platform::RandomSource& random,
                                 const std::function<bool(std::string_view fact)>& known) {
    const auto drawn = [](std::string written) {
        // Copied before written is moved, since WithoutConditions returns a view into it.
        std::string lists(WithoutConditions(written));
        return DrawnAlternative{std::move(written), std::move(lists)};
    };
    if (reaction.find('?') == std::string::npos)
        return drawn(GetItem(reaction, random.DrawIndex(CountItems(reaction, ';')) + 1, ';'));

    std::vector<std::string> met;
    std::vector<std::string> plain;
    std::vector<std::string> all;
    // For "30;31?name", met holds "31?name" once the name is known. Until then it is empty and
    // plain holds "30". An alternative listed twice is collected twice and keeps its double
    // chance.
    for (const std::string_view item : Items(reaction, ';')) {
        all.emplace_back(item);
        const std::vector<std::string> facts = RequiredFacts(item);
        if (facts.empty())
            plain.emplace_back(item);
        else if (std::all_of(facts.begin(), facts.end(),
                             [&](const std::string& fact) { return known(fact); }))
            met.emplace_back(item);
    }
    const std::vector<std::string>& from = !met.empty() ? met : !plain.empty() ? plain : all;
    const int index = random.DrawIndex(static_cast<int>(from.size()));
    // The clamp keeps an index outside the chosen pool on its first or last entry.
    return drawn(from[static_cast<std::size_t>(std::clamp<int>(index, 0, from.size() - 1))]);
}

}  // namespace engine
