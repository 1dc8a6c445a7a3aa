// The examples check. The patterns and substitutions are read into a knowledge base exactly as
// the robot reads them, so an example has the same candidates here as in a conversation.
#include "tools/examplecheck.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "engine/capturematch.h"
#include "engine/delimitedlist.h"
#include "engine/knowledgebase.h"
#include "engine/userfacts.h"
#include "tools/entryscan.h"

namespace tools {

namespace {

// Runs the messages of the examples file through the engine's reading and matching and turns
// misses into findings. The constructor fills two knowledge bases with the same patterns, one with
// the substitution rules and one without, so that a failed example can be tried again without
// rules. Run walks the entries: CheckLine settles a line's topics and CheckExample judges its
// messages, while CheckCaptures collects in proven_ the patterns whose capture an example
// confirmed. ReportUnprovenCaptures reads that set, so it has to follow the last entry.
constexpr const char* kSkipped = ": the examples of this line are not checked";
constexpr std::string_view kAlso = "also ";

std::string Topic(const KeywordTopics& topics, int group) {
    return "topic " + NumberedTopic(topics, group);
}

// Holds references to the topics, substitutions and findings, which must outlive it. tally_ and
// proven_ are not reset between runs, so an object serves for one Run.
class ExampleChecker {
  public:
    ExampleChecker(const std::string& path, const KeywordTopics& topics,
                   const LinedSubstitutions& substitutions, std::vector<Finding>& findings,
                   const std::shared_ptr<engine::DictionaryShelf>& dictionaries)
        : path_(path), topics_(topics), substitutions_(substitutions), findings_(findings) {
        knowledge_.UseDictionaries(dictionaries);
        withoutSubstitutions_.UseDictionaries(dictionaries);
        // The order of adding matters: later a match's index is used as the position in
        // topics.patterns[g - 1], so the second pattern of group 7 must be number 1 in the engine
        // as well.
        for (int g = 1; g <= engine::kTableSize; ++g) {
            for (const LinedText& pattern : topics.patterns[g - 1]) {
                knowledge_.AddKeyword(g, pattern.text);
                withoutSubstitutions_.AddKeyword(g, pattern.text);
            }
        }
        // This is the one difference between the two bases, and BlameRules depends on it. The
        // rules go in by their order in the list, because a change's rule number later picks the
        // line from substitutions_.lines.
        if (substitutions.rules != nullptr)
            for (const auto& rule : substitutions.rules->Rules())
                knowledge_.AddSubstitution(rule.shortForm, rule.replacement);
    }

    ExampleTally Run() {
        ForEachEntry(path_, ": --examples needs the examples file beside the knowledge files",
                     findings_,
                     [&](int line, const engine::KnowledgeLine& entry) { CheckLine(line, entry); });
        ReportUnprovenCaptures();
        return tally_;
    }

  private:
    void Add(int line, Severity severity, std::string text) {
        findings_.push_back({path_, line, severity, std::move(text)});
    }

    // The topics an "also" label names besides the line's own; nothing when one is not a number.
    std::optional<std::set<int>> AlsoTopics(int line, std::string_view label) {
        // An empty set and no set differ: a label that does not start with "also " is a free name
        // and gives the empty set, while a bad number gives nothing and makes CheckLine drop the
        // whole line.
        std::set<int> also;
        if (label.substr(0, kAlso.size()) != kAlso)
            return also;
        std::string_view rest = label.substr(kAlso.size());
        // For the label "also 55, 31" rest begins as "55, 31": 55 is taken, ", 31" remains, its
        // separators are skipped and 31 is taken. Trailing blanks or commas end the loop without
        // an error.
        while (!rest.empty()) {
            const std::size_t start = rest.find_first_not_of(" ,");
            if (start == std::string_view::npos)
                break;
            rest.remove_prefix(start);
            // The last number has no separator after it and the search gives npos. Limiting that
            // to the size keeps remove_prefix below within the text.
            const std::size_t end = std::min(rest.find_first_of(" ,"), rest.size());
            const auto topic = TableNumber(path_, line, rest.substr(0, end), kSkipped, findings_);
            if (!topic)
                return std::nullopt;
            also.insert(*topic);
            rest.remove_prefix(end);
        }
        return also;
    }

    void CheckLine(int line, const engine::KnowledgeLine& entry) {
        // TableNumber has already added the error when it gives nothing. Leaving here keeps the
        // messages of such a line out of the tally.
        const auto topic = TableNumber(path_, line, entry.numberText, kSkipped, findings_);
        if (!topic)
            return;
        const auto also = AlsoTopics(line, entry.label);
        if (!also)
            return;
        // Counted before the pattern check, so three examples of a topic without patterns add 3 to
        // examples and 0 to onTopic and lower the share instead of vanishing from it.
        const int count = engine::CountItems(entry.listText, ';');
        tally_.examples += count;
        if (topics_.patterns[*topic - 1].empty()) {
            Add(line, Severity::Error,
                "topic " + std::to_string(*topic) +
                    " has no patterns in the keyword file: no example can reach it");
            return;
        }
        for (int k = 1; k <= count; ++k)
            CheckExample(line, *topic, *also, engine::GetItem(entry.listText, k, ';'));
    }

    static engine::PatternMatches Matches(const engine::KnowledgeBase& knowledge,
                                          const std::string& example,
                                          const engine::MessageReading& reading) {
        return engine::MatchWithCaptures(knowledge, example, reading.text).matches;
    }

    // Both conditions are needed, because all_of alone would accept an empty candidate list. For
    // topic 31 with also 55, the candidates 31 and 55 pass, while 55 alone, 31 with 7, or none at
    // all fail.
    static bool OnlyItsTopics(const engine::PatternMatches& matches, int topic,
                              const std::set<int>& also) {
        const auto isTopic = [&](const engine::PatternRef& ref) { return ref.group == topic; };
        const auto fits = [&](const engine::PatternRef& ref) {
            return ref.group == topic || also.contains(ref.group);
        };
        return std::any_of(matches.candidates.begin(), matches.candidates.end(), isTopic) &&
               std::all_of(matches.candidates.begin(), matches.candidates.end(), fits);
    }

    // A rule is to blame when the example reaches only its topics as long as no rule is applied.
    void BlameRules(int line, int topic, const std::set<int>& also, const std::string& example,
                    const engine::MessageReading& reading) {
        if (substitutions_.lines == nullptr)
            return;
        // Typo repair stays switched on as in the first reading, so a different outcome can be put
        // down to the rules. If the example fails here too, no rule is blamed.
        const engine::MessageReading unsubstituted =
            withoutSubstitutions_.Read(example, RepairTyposByDefault);
        if (!OnlyItsTopics(Matches(withoutSubstitutions_, example, unsubstituted), topic, also))
            return;
        // Changes made without a rule are passed over. The rules are not tried one by one, so when
        // two were applied to the example both get a warning.
        for (const engine::ReadChange& change : reading.changes) {
            if (!change.rule)
                continue;
            // Pushed directly rather than through Add, which would name the examples file: the
            // line to look at is the rule's own.
            findings_.push_back(
                {substitutions_.path, (*substitutions_.lines)[*change.rule], Severity::Warning,
                 "rule '" + change.typed + " = " + change.read + "' turns example \"" + example +
                     "\" (" + path_ + ":" + std::to_string(line) + ") away from " +
                     Topic(topics_, topic)});
        }
    }

    // "message => name=Sam, age=19": the facts the message must leave the robot knowing.
    static std::pair<std::string, std::optional<engine::UserFacts>> SplitExpected(
        const std::string& example) {
        // "hi => name=Sam, age=19" gives the message "hi" and two facts. Without the arrow the
        // second value is nothing and captures are not compared; an arrow with no facts behind it
        // gives an empty set, so the message must then store none.
        const std::size_t arrow = example.find(" => ");
        if (arrow == std::string::npos)
            return {example, std::nullopt};
        engine::UserFacts expected;
        for (std::string_view fact :
             engine::Items(std::string_view(example).substr(arrow + 4), ',')) {
            while (!fact.empty() && fact.front() == ' ')
                fact.remove_prefix(1);
            // The first "=" divides name from value, so a value may itself contain one. A piece
            // without "=" sets no fact.
            const std::size_t equals = fact.find('=');
            if (equals != std::string_view::npos)
                expected.Set(fact.substr(0, equals), fact.substr(equals + 1));
        }
        return {example.substr(0, arrow), expected};
    }

    // An empty set becomes the word "nothing", which lets the warning read "leaves the robot
    // knowing nothing instead of name=Sam".
    static std::string FactsText(const engine::UserFacts& facts) {
        std::string text;
        for (const auto& [name, value] : facts.All())
            text += (text.empty() ? "" : ", ") + name + "=" + value;
        return text.empty() ? "nothing" : text;
    }

    void CheckCaptures(int line, const std::string& message,
                       const std::optional<engine::UserFacts>& expected,
                       const std::vector<engine::CapturedFact>& captured) {
        if (!expected)
            return;
        engine::UserFacts stored;
        for (const engine::CapturedFact& fact : captured)
            stored.Set(fact.fact, fact.value);
        // The whole sets are compared, so a fact too many fails as well: name=Sam expected but
        // name=Sam, age=19 stored gives a warning, and then none of the captures count as proved.
        if (!(stored == *expected)) {
            Add(line, Severity::Warning,
                "\"" + message + "\" leaves the robot knowing " + FactsText(stored) +
                    " instead of " + FactsText(*expected));
            return;
        }
        for (const engine::CapturedFact& fact : captured)
            proven_.insert({fact.pattern.group, fact.pattern.index});
    }

    void ReportUnprovenCaptures() {
        for (int g = 1; g <= engine::kTableSize; ++g) {
            const auto& patterns = topics_.patterns[g - 1];
            for (std::size_t p = 0; p < patterns.size(); ++p) {
                // Patterns without a capture need no proof. The pair looked up is group from 1 and
                // index from 0, the same form in which CheckCaptures stored it.
                if (!engine::SplitCapture(patterns[p].text).capture ||
                    proven_.contains({g, static_cast<int>(p)}))
                    continue;
                findings_.push_back({topics_.path, patterns[p].line, Severity::Warning,
                                     "no example proves the capture of pattern " +
                                         patterns[p].text + ": add one such as \"" +
                                         std::to_string(g) + " = my name is Sam => name=Sam\" to " +
                                         path_});
            }
        }
    }

    void CheckExample(int line, int topic, const std::set<int>& also, const std::string& written) {
        const auto [example, expected] = SplitExpected(written);
        const engine::MessageReading reading = knowledge_.Read(example, RepairTyposByDefault);
        const engine::CaptureMatches found =
            engine::MatchWithCaptures(knowledge_, example, reading.text);
        const engine::PatternMatches& matches = found.matches;
        // Captures are judged before and apart from the topic, so one example can bring a capture
        // warning and a topic warning together.
        CheckCaptures(line, example, expected, found.OfCandidates());
        // Must come before the return for an empty candidate list, or a rule that leaves the
        // example without any topic would not be named.
        if (!OnlyItsTopics(matches, topic, also))
            BlameRules(line, topic, also, example, reading);
        const std::string quoted = "\"" + example + "\"";
        if (matches.candidates.empty()) {
            Add(line, Severity::Warning,
                quoted + " reaches no topic: the robot answers it from list 1");
            return;
        }
        const bool reachesTopic =
            std::any_of(matches.candidates.begin(), matches.candidates.end(),
                        [&](const engine::PatternRef& ref) { return ref.group == topic; });
        // An "also" topic is excused only beside the line's own. For topic 31 with also 55, the
        // candidates 31 and 55 give no warning and count as on topic, but 55 alone is reported as
        // reached instead of 31.
        bool onlyItsTopics = reachesTopic;
        for (const engine::PatternRef& ref : matches.candidates) {
            if (ref.group == topic || (reachesTopic && also.contains(ref.group)))
                continue;
            onlyItsTopics = false;
            // Relies on the constructor having added the patterns in table order; otherwise the
            // warning would quote the wrong pattern and line.
            const LinedText& pattern =
                topics_.patterns[ref.group - 1][static_cast<std::size_t>(ref.index)];
            Add(line, Severity::Warning,
                quoted +
                    (reachesTopic ? " also reaches " + Topic(topics_, ref.group)
                                  : " reaches " + Topic(topics_, ref.group) + " instead of " +
                                        Topic(topics_, topic)) +
                    " through pattern " + pattern.text + " (" + topics_.path + ":" +
                    std::to_string(pattern.line) + ")");
        }
        // Adds at most one for an example however many patterns matched, so onTopic cannot exceed
        // examples.
        tally_.onTopic += onlyItsTopics ? 1 : 0;
    }

    // Handed to Read as a function that answers whether to repair typos. Both bases are read with
    // this same one, which keeps their readings comparable.
    static bool RepairTyposByDefault() { return true; }

    const std::string path_;
    const KeywordTopics& topics_;
    const LinedSubstitutions& substitutions_;
    std::vector<Finding>& findings_;
    engine::KnowledgeBase knowledge_;
    engine::KnowledgeBase withoutSubstitutions_;
    ExampleTally tally_;
    std::set<std::pair<int, int>> proven_;  // capture patterns (group, index) an example proved
};

}  // namespace

ExampleTally CheckExamples(const std::string& path, const KeywordTopics& topics,
                           const LinedSubstitutions& substitutions, std::vector<Finding>& findings,
                           const std::shared_ptr<engine::DictionaryShelf>& dictionaries) {
    return ExampleChecker(path, topics, substitutions, findings, dictionaries).Run();
}

}  // namespace tools
