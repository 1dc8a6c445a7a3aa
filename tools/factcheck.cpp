// The checks of captures and user facts.
#include "tools/factcheck.h"

#include <map>
#include <set>

#include "engine/captures.h"
#include "engine/delimitedlist.h"
#include "engine/matcher.h"
#include "engine/reactionconditions.h"
#include "engine/userplaceholders.h"

namespace tools {

namespace {

// Compares the facts that patterns capture with the facts that answers and reaction conditions
// use, and reports what is left over on either side. CheckFacts first collects the captures, then
// walks answers and reactions while filling used, and finally looks for captures missing from
// used. The order is needed: the test for uncaptured facts wants the complete capture map, and the
// closing notes want the complete set of uses. Where keeps the place of a capture for those notes.
struct Where {
    std::string path;
    int line = 0;
};

}  // namespace

void CheckFacts(const FactCheckInput& input, std::vector<Finding>& findings) {
    std::map<std::string, Where> captured;  // fact -> its first capture
    for (const auto& group : input.topics.patterns) {
        for (const LinedText& pattern : group) {
            const engine::SplitPattern split = engine::SplitCapture(pattern.text);
            if (split.capture) {
                // emplace leaves an existing entry alone, so the first capture met is kept. Groups
                // are walked from 1 upwards, so that is the one in the lowest group, not
                // necessarily on the lowest line.
                captured.emplace(split.capture->fact, Where{input.topics.path, pattern.line});
                continue;
            }
            // Reached only when SplitCapture accepted no capture, so a brace still in the text
            // belongs to one that is misplaced or misspelled.
            if (pattern.text.find_first_of("{}") != std::string::npos) {
                findings.push_back(
                    {input.topics.path, pattern.line, Severity::Warning,
                     "pattern '" + pattern.text +
                         "': a capture is the last item of its pattern, after a pattern word, "
                         "and names a fact in letters only ({name} or {age#}): this pattern "
                         "never matches"});
            }
        }
    }

    std::set<std::string> used;
    const auto uncaptured = [&](const std::string& fact) { return !captured.contains(fact); };
    for (const auto& list : input.answers) {
        for (const LinedText& answer : list) {
            // Fresh for each answer: a fact used twice in one answer is reported once, but two
            // answers using it get a warning each.
            std::set<std::string> told;
            for (const std::string& fact : engine::FactsUsed(answer.text)) {
                used.insert(fact);
                if (uncaptured(fact) && told.insert(fact).second) {
                    findings.push_back({input.answerPath, answer.line, Severity::Warning,
                                        "[USER:" + fact + "] is a fact that no pattern captures: " +
                                            "no user can ever tell it"});
                }
            }
        }
    }
    for (std::size_t g = 0; g < input.reactions.size(); ++g) {
        const LinedReaction& reaction = input.reactions[g];
        for (const std::string_view alternative : engine::Items(reaction.text, ';')) {
            for (const std::string& written : engine::RequiredFacts(alternative)) {
                // The lower-cased form is the one looked up and recorded, so "?Name" counts as a
                // use of name.
                const std::string fact = engine::LowerAscii(written);
                used.insert(fact);
                // Tested before the capture lookup, so that a misspelled condition gets the
                // message about its form and not the one about a missing capture.
                if (!engine::IsFactName(fact)) {
                    findings.push_back({input.reactionPath, reaction.line, Severity::Warning,
                                        "condition '?" + written + "' of alternative '" +
                                            std::string(alternative) +
                                            "' is not a fact name (letters only): it never "
                                            "holds"});
                } else if (uncaptured(fact)) {
                    findings.push_back({input.reactionPath, reaction.line, Severity::Warning,
                                        "condition '?" + fact + "' of alternative '" +
                                            std::string(alternative) +
                                            "' needs a fact that no pattern captures: it never "
                                            "holds"});
                }
            }
        }
    }
    // Runs in the alphabetical order of the fact names. These are notes, which the summary counts
    // neither as errors nor as warnings.
    for (const auto& [fact, where] : captured) {
        if (!used.contains(fact)) {
            findings.push_back({where.path, where.line, Severity::Note,
                                "fact '" + fact + "' is captured but no answer uses [USER:" + fact +
                                    "] and no reaction asks for it"});
        }
    }
}

}  // namespace tools
