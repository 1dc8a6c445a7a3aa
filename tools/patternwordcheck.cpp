// Pattern words the reading never leaves in a message, and pattern words no dictionary knows.
#include "tools/patternwordcheck.h"

#include <set>
#include <string_view>
#include <utility>

#include "engine/delimitedlist.h"
#include "engine/matcher.h"
#include "engine/wordrepair.h"

namespace tools {

namespace {

// A single ASCII digit anywhere is enough. This exempts a word from the dictionary check alone;
// the substitution check has already run on it.
bool HasDigit(std::string_view word) {
    return word.find_first_of("0123456789") != std::string_view::npos;
}

}  // namespace

// Each pattern is cut at its '*', so "how*r*u" is tested as "how", "r" and "u". The substitution
// test comes first, and a word it reports skips the dictionary test, so one word brings at most
// one warning per pattern.
void CheckPatternWords(const KeywordTopics& topics, const ScannedSubstitutions& substitutions,
                       const engine::WordDictionary* dictionary, std::vector<Finding>& findings) {
    const engine::Substitutions& rules = substitutions.rules;
    for (const auto& group : topics.patterns) {
        for (const LinedText& pattern : group) {
            // The set below holds views rather than copies, so this string must outlive it. The
            // findings quote pattern.text instead, which keeps the author's capitals.
            const std::string lowered = engine::LowerAscii(pattern.text);
            std::set<std::string_view> told;  // a word repeated in the pattern is told once
            for (const std::string_view word : engine::Items(lowered, '*')) {
                // A capture names a fact, not a word the user types.
                if (word.empty() || word.front() == '{' || !told.insert(word).second)
                    continue;
                const std::vector<std::string_view> alone{word};
                const auto rule = rules.LongestAt(alone, 0);
                // A rule over several words depends on the neighbours and proves nothing about
                // this word alone, and a rule that gives the same word back leaves it matchable.
                if (rule && rules.Rules()[*rule].words == 1 &&
                    rules.Rules()[*rule].replacement != word) {
                    // The rule's index also selects its line in substitutions.lines, so both lists
                    // must keep the same order.
                    const engine::Substitutions::Rule& r = rules.Rules()[*rule];
                    findings.push_back({topics.path, pattern.line, Severity::Warning,
                                        "pattern " + pattern.text +
                                            " can never match: its word \"" + std::string(word) +
                                            "\" is read as \"" + r.replacement + "\" (" +
                                            substitutions.path + ":" +
                                            std::to_string(substitutions.lines[*rule]) + ")"});
                    continue;
                }
                // The null test has to stay first, because the last test dereferences the
                // dictionary.
                if (dictionary == nullptr || word.size() < engine::kShortestRepairedTypo ||
                    HasDigit(word) || rules.Mentions(word) ||
                    engine::AcceptsTypedWord(*dictionary, word))
                    continue;
                findings.push_back({topics.path, pattern.line, Severity::Warning,
                                    "pattern " + pattern.text +
                                        ": no spelling dictionary knows \"" + std::string(word) +
                                        "\" (a typo? users who spell it right miss the pattern)"});
            }
        }
    }
}

}  // namespace tools
