// The substitutions check, on the robot's own line splitter and rule reading.
#include "tools/substitutioncheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "engine/delimitedlist.h"
#include "engine/matcher.h"
#include "tools/entryscan.h"

namespace tools {

namespace {

// The limit is inclusive: three words on a side pass and a fourth brings the warning. The
// warning's text spells the number out, so the two have to change together.
constexpr std::size_t kMostWordsPerSide = 3;

// Cuts each lower-cased pattern at its stars, so "*Good*day*" adds "good" and "day". A piece
// between two stars is kept whole, blanks included.
std::set<std::string> PatternWords(const KeywordTopics& topics) {
    std::set<std::string> words;
    for (const auto& group : topics.patterns) {
        for (const LinedText& pattern : group) {
            // Items hands back views, so the lowered text needs a name that outlives the inner
            // loop; emplace then copies each piece into the set.
            const std::string lowered = engine::LowerAscii(pattern.text);
            for (const std::string_view word : engine::Items(lowered, '*'))
                words.emplace(word);
        }
    }
    return words;
}

std::string Rule(std::string_view shortForm, std::string_view replacement) {
    return "'" + std::string(shortForm) + " = " + std::string(replacement) + "'";
}

}  // namespace

ScannedSubstitutions CheckSubstitutions(const std::string& path, const KeywordTopics& topics,
                                        std::vector<Finding>& findings) {
    ScannedSubstitutions scanned;
    scanned.path = path;
    // With an error code, exists() returns false instead of throwing, so a path that cannot be
    // examined is treated like a missing file.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return scanned;
    const auto fileLines =
        ReadFileLines(path, ": the robot stops loading the knowledge base here", findings);
    if (!fileLines)
        return scanned;
    const std::vector<std::string>& lines = *fileLines;

    const std::set<std::string> patternWords = PatternWords(topics);
    // Keyed by the normalised form, so two spellings that normalise alike count as the same short
    // form.
    std::map<std::string, int> firstLine;  // normalised short form -> the line that counts
    const auto add = [&](int line, Severity severity, std::string text) {
        findings.push_back({path, line, severity, std::move(text)});
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i + 1);
        const auto entry = engine::SplitSubstitutionLine(lines[i]);
        if (!entry) {
            // A line without "=" is passed over silently; only one that looks like an attempted
            // rule is reported.
            if (lines[i].find('=') != std::string::npos)
                add(lineNumber, Severity::Warning,
                    "line is ignored: a rule needs \" = \" with a blank on each side of \"=\"");
            continue;
        }
        const std::string rule = Rule(entry->shortForm, entry->replacement);
        // Trying the rule in an empty set of its own tells whether it is accepted and leaves its
        // normalised form at front(), with no earlier rule mixed in.
        engine::Substitutions alone;
        if (!alone.Add(entry->shortForm, entry->replacement)) {
            add(lineNumber, Severity::Warning,
                "rule " + rule + " is ignored: each side needs a word a message can hold");
            continue;
        }
        const engine::Substitutions::Rule& read = alone.Rules().front();
        const auto [first, isFirst] = firstLine.emplace(read.shortForm, lineNumber);
        if (!isFirst) {
            add(lineNumber, Severity::Warning,
                "short form '" + read.shortForm + "' is already given on line " +
                    std::to_string(first->second) + ": this rule is ignored");
            continue;
        }
        // Rule and line number are added together, after the checks that drop a rule, to keep both
        // lists in step. The warnings below do not take the rule out again.
        scanned.rules.Add(entry->shortForm, entry->replacement);
        scanned.lines.push_back(lineNumber);
        if (read.shortForm == read.replacement) {
            add(lineNumber, Severity::Warning,
                "rule " + rule + " replaces a short form by itself: it changes nothing");
            continue;
        }
        // These views point into the rule held by alone, which lives until the end of this pass of
        // the loop.
        const std::vector<std::string_view> replacementWords = engine::Items(read.replacement, ' ');
        if (read.words > kMostWordsPerSide || replacementWords.size() > kMostWordsPerSide) {
            add(lineNumber, Severity::Warning,
                "rule " + rule + " has more than three words on a side");
        }
        for (const std::string_view word : replacementWords) {
            if (!patternWords.contains(std::string(word))) {
                add(lineNumber, Severity::Warning,
                    "replacement word '" + std::string(word) + "' of rule " + rule +
                        " is in no pattern: it helps no message find a topic");
            }
        }
    }
    return scanned;
}

}  // namespace tools
