// The knowledge-base checker. The files are read line by line with the loader's own line
// splitter and number rules; every entry keeps the line it came from, so that a finding can name
// it. Then the tables are checked as reply selection will use them.
#include "tools/knowledgecheck.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "engine/captures.h"
#include "engine/delimitedlist.h"
#include "engine/knowledgebase.h"
#include "engine/knowledgeline.h"
#include "engine/knowledgerules.h"
#include "engine/matcher.h"
#include "engine/patternindex.h"
#include "platform/error.h"
#include "platform/textfile.h"
#include "platform/wholenumber.h"
#include "tools/entryscan.h"
#include "tools/examplecheck.h"
#include "tools/factcheck.h"
#include "tools/patternwordcheck.h"
#include "tools/placeholdercheck.h"
#include "tools/substitutioncheck.h"
#include "tools/terminaltext.h"
#include "tools/tooldictionaries.h"

namespace tools {
namespace {

using engine::kAnswerFile;
using engine::kExampleFile;
using engine::kKeywordFile;
using engine::kReactionFile;
using engine::kSubstitutionFile;
using engine::kTableSize;

// Checks a whole knowledge folder and gathers what it finds in a report. Run scans the three
// tables into base_, lets the check methods read them, then calls the helpers for substitutions,
// pattern words and, on request, examples; all of them add to report_.findings. CheckWithLoader
// follows the table checks because it speaks only when no error is known yet. At the end the
// findings are sorted by file and line and the filled tables are counted. The functions after
// Checker turn the report into text.
constexpr const char* kStopsTheLoad = ": the robot stops loading at this line";
constexpr const char* kUnreadable = ": the robot stops loading here and reads no later file";

struct Reaction {
    std::string text;
    int line = 0;  // 0: no line set it
};

// The three tables as the files fill them, every entry with its line.
struct ScannedBase {
    KeywordTopics topics;  // the keyword groups
    std::array<std::vector<LinedText>, kTableSize> answers;
    std::array<Reaction, kTableSize> reactions;
    // Stays false when the answers file cannot be read. The checks then say nothing about empty
    // answer lists, since all of them would look empty.
    bool answersRead = false;
};

// Run moves report_ out at its end, so a Checker is good for a single run.
class Checker {
  public:
    Checker(const std::string& dir, const CheckOptions& options)
        : prefix_(platform::FolderPrefix(dir)), options_(options) {}

    CheckReport Run();

  private:
    std::string PathOf(const char* name) const { return prefix_ + name; }
    void Add(const std::string& file, int line, Severity severity, std::string text) {
        report_.findings.push_back({file, line, severity, std::move(text)});
    }

    template <typename OnEntry>
    bool ForEachEntry(const std::string& path, OnEntry onEntry) {
        // Fixes the ending and the list of findings for this checker, so that an unreadable file
        // is reported as something that stops the load.
        return tools::ForEachEntry(path, kUnreadable, report_.findings, onEntry);
    }
    std::optional<int> Number(const std::string& path, int line, std::string_view text) {
        return TableNumber(path, line, text, kStopsTheLoad, report_.findings);
    }

    // False when the file cannot be read.
    // names, when given, takes the label of each number's first line that has one.
    bool ScanLists(const char* name, std::array<std::vector<LinedText>, kTableSize>& table,
                   std::array<std::string, kTableSize>* names = nullptr);
    void ScanReactions();

    void CheckPatterns();
    void CheckTopics();
    void CheckReactionParts(int group, std::set<int>& namedLists);
    void CheckAnswerLists(const std::set<int>& namedLists);
    void CheckAnswers();
    void CheckFactUse();
    void CheckWithLoader();

    std::string prefix_;
    CheckOptions options_;
    ScannedBase base_;
    CheckReport report_;
};

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// A byte as an author would name it in a message.
std::string NameOfByte(char c) {
    switch (c) {
        case ' ':
            return "a blank";
        case '\t':
            return "a tab";
        default:
            // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters,
            // would be negative there and pass for control characters.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return "a control character";
            return Quoted(std::string(1, c));
    }
}

bool IsError(const Finding& f) {
    return f.severity == Severity::Error;
}

bool Checker::ScanLists(const char* name, std::array<std::vector<LinedText>, kTableSize>& table,
                        std::array<std::string, kTableSize>* names) {
    return ScanListFile(PathOf(name), kUnreadable, kStopsTheLoad, report_.findings, table, names);
}

void Checker::ScanReactions() {
    const std::string path = PathOf(kReactionFile);
    ForEachEntry(path, [&](int lineNumber, const engine::KnowledgeLine& line) {
        const auto group = Number(path, lineNumber, line.numberText);
        if (!group)
            return;
        try {
            engine::CheckReactionNumbers(line.listText);
        } catch (const platform::Error& error) {
            // Kept all the same, so that the rest of the reaction is still checked.
            Add(path, lineNumber, Severity::Error, std::string(error.what()) + kStopsTheLoad);
        }
        Reaction& reaction = base_.reactions[*group - 1];
        if (reaction.line != 0) {
            Add(path, lineNumber, Severity::Warning,
                "replaces the reaction of group " + std::to_string(*group) + " set on line " +
                    std::to_string(reaction.line));
        }
        reaction = {std::string(line.listText), lineNumber};
    });
}

// Patterns are lower-cased before use but messages are normalised: a pattern word holding a byte
// that normalising removes or turns into a blank never meets its like in a message.
void Checker::CheckPatterns() {
    const std::string path = PathOf(kKeywordFile);
    for (int g = 1; g <= kTableSize; ++g) {
        // Started anew for each group, so the same pattern in two groups is not reported here.
        std::map<std::string, int> seen;  // lower-cased pattern -> its first line
        for (const LinedText& pattern : base_.topics.patterns[g - 1]) {
            // A capture is matched apart from the pattern's words (see factcheck.h).
            const std::string lowered =
                engine::LowerAscii(engine::SplitCapture(pattern.text).words);
            // The key is the lower-cased words without the capture, so "Hello" and "hello" are
            // duplicates, and so are two patterns that differ only in their capture. emplace keeps
            // the first line for the message.
            const auto [first, inserted] = seen.emplace(lowered, pattern.line);
            if (!inserted) {
                Add(path, pattern.line, Severity::Warning,
                    "pattern " + Quoted(pattern.text) + " is already in group " +
                        std::to_string(g) + " (line " + std::to_string(first->second) +
                        "): it only makes the topic more likely to be picked");
            }
            if (lowered.empty()) {
                Add(path, pattern.line, Severity::Warning,
                    "empty pattern in group " + std::to_string(g) +
                        ": it matches every message (a \";\" too many?)");
                continue;
            }
            // Items are counted from 1, and "*" separates the words of a pattern. The loop stops
            // at the first faulty word, so it adds at most one finding for a pattern.
            const int words = engine::CountItems(lowered, '*');
            for (int w = 1; w <= words; ++w) {
                const std::string word = engine::GetItem(lowered, w, '*');
                // Two stars in a row cause this: "what**time" splits into "what", an empty word
                // and "time".
                if (word.empty()) {
                    Add(path, pattern.line, Severity::Warning,
                        "pattern " + Quoted(pattern.text) +
                            " has an empty word: it matches only messages that begin with a "
                            "blank or a punctuation mark");
                    break;
                }
                // Looks for the first byte that cannot belong to a word and names only that one.
                // In "can't*go" it stops at the apostrophe of the first word and does not look at
                // "go".
                const auto bad = std::find_if_not(word.begin(), word.end(),
                                                  [](char c) { return engine::IsWordByte(c); });
                if (bad != word.end()) {
                    Add(path, pattern.line, Severity::Warning,
                        "pattern " + Quoted(pattern.text) + " can never match: " +
                            (*bad == '\''
                                 ? std::string("messages lose their apostrophes")
                                 : NameOfByte(*bad) + " is never part of a word of a message"));
                    break;
                }
            }
        }
    }
}

// Topics as reply selection meets them: a picked topic needs a reaction, a reaction needs a
// topic that can be picked.
void Checker::CheckTopics() {
    // Filled while all groups are walked and judged afterwards, because a list is unused only when
    // no reaction of any group names it.
    std::set<int> namedLists;
    for (int g = 1; g <= kTableSize; ++g) {
        const auto& patterns = base_.topics.patterns[g - 1];
        const Reaction& reaction = base_.reactions[g - 1];
        if (!patterns.empty() && reaction.text.empty()) {
            // Decides where the finding points: at the reaction's line when an entry set it to
            // nothing, otherwise at the first pattern of the group, since then there is no
            // reaction line to show.
            const bool explicitEmpty = reaction.line != 0;
            Add(explicitEmpty ? PathOf(kReactionFile) : PathOf(kKeywordFile),
                explicitEmpty ? reaction.line : patterns.front().line, Severity::Error,
                "group " + std::to_string(g) +
                    " has patterns but no reaction: a user who hits it gets an error instead of "
                    "an answer");
        }
        if (patterns.empty() && !reaction.text.empty()) {
            Add(PathOf(kReactionFile), reaction.line, Severity::Warning,
                "group " + std::to_string(g) + " has a reaction but no patterns: it is never used");
        }
        // Also done for a reaction whose group has no patterns, so the lists it names are not
        // reported as unnamed on top of that.
        if (!reaction.text.empty())
            CheckReactionParts(g, namedLists);
    }
    CheckAnswerLists(namedLists);
}

void Checker::CheckReactionParts(int group, std::set<int>& namedLists) {
    const Reaction& reaction = base_.reactions[group - 1];
    const std::string path = PathOf(kReactionFile);
    const std::string whose = "reaction of group " + std::to_string(group) + ": ";
    for (const engine::ReactionPart& part : engine::ReactionParts(reaction.text)) {
        // A part without a number is an error even beside good alternatives, because the topic
        // fails only when this one is drawn and may seem to work until then.
        if (!part.number) {
            Add(path, reaction.line, Severity::Error,
                whose + (part.composite ? "part " + Quoted(part.part) + " of " : std::string()) +
                    "alternative " + Quoted(part.alternative) +
                    " is not an answer-list number: the topic fails when it is drawn");
            continue;
        }
        const int list = *part.number;
        // Numbers outside the tables stop the load and were reported while reading.
        if (!engine::IsTableNumber(list))
            continue;
        // Recorded before the list is looked at: naming an empty list still counts as naming it.
        // The set spares CheckAnswerLists repeated names, while each mention of an empty list gets
        // its own error.
        namedLists.insert(list);
        if (base_.answersRead && base_.answers[list - 1].empty()) {
            Add(path, reaction.line, Severity::Error,
                whose + "answer list " + std::to_string(list) +
                    " has no answers: the topic fails when it is drawn");
        }
    }
}

void Checker::CheckAnswerLists(const std::set<int>& namedLists) {
    // The unreadable file has its own error already; going on would add errors about lists 1 and 2
    // that say nothing new.
    if (!base_.answersRead)
        return;
    const std::string path = PathOf(kAnswerFile);
    if (base_.answers[0].empty()) {
        Add(path, 0, Severity::Error,
            "answer list 1 is empty: a message that matches no pattern gets an error instead of "
            "an answer");
    }
    if (base_.answers[1].empty()) {
        Add(path, 0, Severity::Error,
            "answer list 2 is empty: a topic raised a second time gets an error instead of an "
            "answer");
    }
    for (int n = 3; n <= kTableSize; ++n) {
        const auto& answers = base_.answers[n - 1];
        if (!answers.empty() && !namedLists.contains(n)) {
            Add(path, answers.front().line, Severity::Warning,
                "answer list " + std::to_string(n) +
                    " is not named by any reaction: it is never "
                    "used");
        }
    }
}

void Checker::CheckAnswers() {
    const std::string path = PathOf(kAnswerFile);
    for (const auto& list : base_.answers) {
        for (const LinedText& answer : list) {
            for (std::string& problem : PlaceholderProblems(answer.text))
                Add(path, answer.line, Severity::Warning, std::move(problem));
        }
    }
}

void Checker::CheckFactUse() {
    // Every group is copied, also those without a reaction, because CheckFacts takes the position
    // as the group: index 0 must stay group 1.
    std::vector<LinedReaction> reactions;
    for (const Reaction& reaction : base_.reactions)
        reactions.push_back({reaction.text, reaction.line});
    // The input holds references to base_ and to the local reactions, which is enough because
    // CheckFacts uses them only during the call.
    CheckFacts({base_.topics, PathOf(kAnswerFile), base_.answers, PathOf(kReactionFile), reactions},
               report_.findings);
}

// The robot's own loader has the last word: a base it would not load never passes.
void Checker::CheckWithLoader() {
    // A throwaway base: only whether loading throws is of interest, not what was loaded.
    engine::KnowledgeBase knowledge;
    try {
        engine::LoadKnowledgeBase(knowledge, prefix_);
    } catch (const std::exception& error) {
        // With an error already found the base fails anyway, and the loader's text would often
        // repeat it. Warnings do not silence the loader.
        if (std::none_of(report_.findings.begin(), report_.findings.end(), IsError)) {
            // An empty prefix stands for the current folder and would leave the finding without a
            // place, so it is shown as ".".
            Add(prefix_.empty() ? "." : prefix_, 0, Severity::Error,
                std::string("the robot's loader stops: ") + error.what());
        }
    }
}

CheckReport Checker::Run() {
    // Set by hand because ScanLists fills only patterns and names, while the later checks take the
    // keyword file's name from topics.
    base_.topics.path = PathOf(kKeywordFile);
    ScanLists(kKeywordFile, base_.topics.patterns, &base_.topics.names);
    base_.answersRead = ScanLists(kAnswerFile, base_.answers);
    ScanReactions();

    CheckPatterns();
    CheckTopics();
    CheckAnswers();
    CheckFactUse();
    CheckWithLoader();
    const ScannedSubstitutions substitutions =
        CheckSubstitutions(PathOf(kSubstitutionFile), base_.topics, report_.findings);
    // Declared outside the block so that the shelf lives on to the end of Run: words is a plain
    // pointer obtained from it and is used after the block. Without dictionary folders both stay
    // null.
    std::shared_ptr<engine::DictionaryShelf> dictionaries;
    const engine::WordDictionary* words = nullptr;
    if (!options_.dictionaryFolders.empty()) {
        const auto shelf = ToolDictionaries(options_.dictionaryFolders);
        words = shelf->Open(engine::kDefaultDictionaries);
        report_.dictionaryNote = shelf->OpenNote();
        dictionaries = shelf;
    }
    CheckPatternWords(base_.topics, substitutions, words, report_.findings);
    if (options_.examples) {
        // Holds pointers into substitutions, which therefore has to stay alive and unchanged until
        // CheckExamples returns.
        const LinedSubstitutions lined{substitutions.path, &substitutions.rules,
                                       &substitutions.lines};
        const ExampleTally tally = CheckExamples(PathOf(kExampleFile), base_.topics, lined,
                                                 report_.findings, dictionaries);
        // Set even when the file held no examples, so that the summary can tell "0 of 0" from a
        // run in which examples were not asked for.
        report_.examplesChecked = true;
        report_.examples = tally.examples;
        report_.examplesOnTopic = tally.onTopic;
    }

    const std::array<std::string, 5> order{PathOf(kKeywordFile), PathOf(kAnswerFile),
                                           PathOf(kReactionFile), PathOf(kSubstitutionFile),
                                           PathOf(kExampleFile)};
    const auto rank = [&](const Finding& f) {
        const auto at = std::find(order.begin(), order.end(), f.file);
        return std::pair(at - order.begin(), f.line);
    };
    // Stable, so that several findings on one line keep the order in which the checks made them.
    std::stable_sort(report_.findings.begin(), report_.findings.end(),
                     [&](const Finding& a, const Finding& b) { return rank(a) < rank(b); });

    // Counts tables that hold something, not lines or items: a topic with twelve patterns adds
    // one.
    for (int i = 0; i < kTableSize; ++i) {
        report_.topics += base_.topics.patterns[i].empty() ? 0 : 1;
        report_.answerLists += base_.answers[i].empty() ? 0 : 1;
        report_.reactions += base_.reactions[i].text.empty() ? 0 : 1;
    }
    // A member is not moved by a plain return, so without std::move the whole report would be
    // copied.
    return std::move(report_);
}

}  // namespace

int CheckReport::Count(Severity severity) const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.severity == severity;
    }));
}

CheckReport CheckKnowledgeBase(const std::string& dir, const CheckOptions& options) {
    return Checker(dir, options).Run();
}

// Gives "path:12: error: text", or "path: error: text" when the line is 0. ToTerminal is applied
// to the message, which may quote words from the knowledge files.
std::string FormatFinding(const Finding& finding) {
    std::string text = finding.file;
    if (finding.line > 0)
        text += ":" + std::to_string(finding.line);
    text += finding.severity == Severity::Error     ? ": error: "
            : finding.severity == Severity::Warning ? ": warning: "
                                                    : ": note: ";
    return text + ToTerminal(finding.text);
}

namespace {

// "; examples reaching only their topic: 170 of 180 (94%)". The share is rounded down, so that
// 100% always means every example.
std::string ExamplesSummary(const CheckReport& report) {
    // Without an examples check nothing is added, and the summary ends after the warnings.
    if (!report.examplesChecked)
        return {};
    std::string text =
        "; examples reaching only their topic: " + std::to_string(report.examplesOnTopic) + " of " +
        std::to_string(report.examples);
    // Guards the division when there are no examples. Multiplying first matters in whole numbers:
    // 179 * 100 / 180 gives 99, while 179 / 180 would already be 0.
    if (report.examples > 0)
        text += " (" + std::to_string(report.examplesOnTopic * 100 / report.examples) + "%)";
    return text;
}

}  // namespace

// Gives for instance "1 topic, 2 answer lists, 1 reaction: 0 errors, 1 warning": only exactly 1
// takes the singular, so zero reads "0 errors". Notes are printed among the findings but not
// counted here.
std::string FormatSummary(const CheckReport& report) {
    const auto plural = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return plural(report.topics, "topic", "topics") + ", " +
           plural(report.answerLists, "answer list", "answer lists") + ", " +
           plural(report.reactions, "reaction", "reactions") + ": " +
           plural(report.Count(Severity::Error), "error", "errors") + ", " +
           plural(report.Count(Severity::Warning), "warning", "warnings") + ExamplesSummary(report);
}

}  // namespace tools
