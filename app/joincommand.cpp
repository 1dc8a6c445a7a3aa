// The rules of "!join", refused with a reason the operator reads in the memo.
#include "app/joincommand.h"

namespace app {
namespace {

// Turns the two words of a !join into targets or a refusal. Both are cut at commas by one helper
// that keeps empty items, so keys stay lined up with channels by position. The first bad name
// refuses the whole command, dropping targets already gathered.
std::vector<std::string> CommaItems(std::string_view list) {
    std::vector<std::string> items;
    if (list.empty())
        return items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // For the last item comma is npos, and substr cuts the oversized count at the end of the
        // list.
        items.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return items;
        start = comma + 1;
    }
}

JoinDecision Refuse(std::string why) {
    return {{}, "!join ignored: " + std::move(why)};
}

}  // namespace

JoinDecision DecideJoin(std::string_view channels, std::string_view keys,
                        std::string_view prefixes) {
    const std::vector<std::string> names = CommaItems(channels);
    if (names.empty())
        return Refuse("no channel named");
    if (names.size() > kMaxJoinChannels) {
        return Refuse(std::to_string(names.size()) + " channels, at most " +
                      std::to_string(kMaxJoinChannels) + " in one !join");
    }
    const std::vector<std::string> keyItems = CommaItems(keys);
    JoinDecision decision;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name == "0")
            return Refuse("\"0\" would part every channel");
        // The empty test must come first, as front() needs a character; "#a," ends in such an
        // empty name and is refused.
        if (name.empty() || prefixes.find(name.front()) == std::string_view::npos) {
            return Refuse("\"" + name + "\" is no channel name (it must begin with one of \"" +
                          std::string(prefixes) + "\")");
        }
        // Channels "#a,#b" with key "k1" leave #b without one; surplus keys are dropped.
        decision.targets.push_back({name, i < keyItems.size() ? keyItems[i] : std::string()});
    }
    return decision;
}

}  // namespace app
