// Trace lines of one reply.
#include "app/replytrace.h"

#include <algorithm>

#include "engine/matcher.h"

namespace app {

namespace {

std::string Joined(const std::vector<int>& numbers, const char* separator) {
    std::string text;
    for (const int number : numbers) {
        if (!text.empty())
            text += separator;
        text += std::to_string(number);
    }
    return text;
}

// The groups among the candidates that the reply set aside because they had been reacted to,
// each once, in the order of their first appearance.
std::vector<int> DroppedGroups(const engine::ReplyTrace& trace) {
    std::vector<int> dropped;
    for (const int group : trace.candidates) {
        const bool kept =
            std::find(trace.kept.begin(), trace.kept.end(), group) != trace.kept.end();
        if (!kept && std::find(dropped.begin(), dropped.end(), group) == dropped.end())
            dropped.push_back(group);
    }
    return dropped;
}

// "6 (how*old*are*you), 6 (how*old); shadowed: how*are*you": each candidate with the pattern that
// added it, then the matching patterns that gave way to a more specific one, if any.
std::string CandidatesText(const engine::ReplyTrace& trace) {
    std::string text;
    for (std::size_t i = 0; i < trace.candidates.size(); ++i) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(trace.candidates[i]);
        if (i < trace.candidatePatterns.size())
            text += " (" + trace.candidatePatterns[i] + ")";
    }
    if (!trace.shadowed.empty()) {
        text += "; shadowed: ";
        for (std::size_t i = 0; i < trace.shadowed.size(); ++i)
            text += (i > 0 ? ", " : "") + trace.shadowed[i];
    }
    return text;
}

// "how old are you (u -> you)": the words matched and each change that made them, when they are
// not simply the normalised message.
std::string ReadAsText(const engine::MessageReading& reading) {
    std::string text = reading.text + " (";
    for (std::size_t i = 0; i < reading.changes.size(); ++i) {
        text += (i > 0 ? ", " : "") + reading.changes[i].typed + " -> " + reading.changes[i].read;
    }
    return text + ")";
}

}  // namespace

std::vector<std::string> TraceLines(const std::string& message, const engine::ReplyTrace& trace) {
    std::vector<std::string> lines;
    lines.push_back("# normalised: \"" + engine::NormaliseMessage(message) + "\"");
    if (!trace.reading.changes.empty())
        lines.push_back("# read as: " + ReadAsText(trace.reading));

    // No candidate and no list drawn from: the reply failed before it matched (the memory file).
    const bool matched = !trace.candidates.empty();
    if (!matched && trace.lists.empty())
        return lines;

    if (!matched) {
        lines.push_back("# candidates: none: answered from list 1");
    } else {
        lines.push_back("# candidates: " + CandidatesText(trace));
        const std::vector<int> dropped = DroppedGroups(trace);
        lines.push_back("# dropped as already reacted to: " +
                        (dropped.empty() ? std::string("none") : Joined(dropped, ", ")));
    }

    if (trace.group != 0) {
        std::string picked = "# picked: group " + std::to_string(trace.group);
        if (trace.repeated)
            picked += ", reacted to before: answered from list 2";
        lines.push_back(picked);
        if (!trace.repeated) {
            // An empty alternative (an empty reaction, or "10;") is what makes the reply fail, so
            // it has to be visible.
            lines.push_back("# alternative: " + (trace.alternative.empty() ? std::string("(empty)")
                                                                           : trace.alternative));
        }
    }

    if (!trace.lists.empty())
        lines.push_back("# answer lists: " + Joined(trace.lists, ", "));
    for (const auto& [fact, value] : trace.remembered)
        lines.push_back("# remembered: " + fact + " = " + value);
    for (const auto& [placeholder, value] : trace.filled)
        lines.push_back("# filled: " + placeholder + " = " + value);
    return lines;
}

}  // namespace app
