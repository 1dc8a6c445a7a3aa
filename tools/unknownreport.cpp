// Setting the groups of unknown messages against the knowledge base, and the report's text.
#include "tools/unknownreport.h"

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <set>

#include "engine/delimitedlist.h"
#include "engine/matcher.h"
#include "engine/patternindex.h"
#include "platform/error.h"
#include "platform/textfile.h"
#include "tools/terminaltext.h"

namespace tools {

namespace {

// Turns a log of messages into a printed report that sets each group of them against the topics of
// the knowledge base. RunUnknownReport reads the messages and topics, has the messages grouped and
// hands the first groups to PrintGroup, which asks AdviseOnGroup for the nearest topic and the
// clashes. Topics are numbered from 1 while topics.patterns is indexed from 0, hence the g - 1
// throughout, and topic 0 means none. A group's members are positions in the messages vector, so
// that vector must keep its order from grouping to printing.
constexpr const char* kProgram = "parlom4t-kbcheck: ";
constexpr std::size_t kExamples = 3;
// A group of thousands of messages says no more about clashes than its first few hundred.
constexpr std::size_t kClashProbes = 200;
constexpr int kLargest = 10;

std::string JoinWords(const std::vector<std::string>& words, std::string_view separator) {
    std::string text;
    for (const std::string& word : words) {
        // Tests the text so far, not the position, so empty words at the front get no separator.
        // "a" and "b" with "*" give "a*b"; an empty list gives "".
        if (!text.empty())
            text += separator;
        text += word;
    }
    return text;
}

// A shared word counts for a topic by how telling it is: a word that the patterns of many topics
// use ("like") counts less than one that only this topic uses ("weather").
int NearestTopic(const std::vector<std::string>& sharedWords, const KeywordTopics& topics) {
    // Sets, so that a word found in several patterns of one topic raises topicsUsing once: the
    // count must be of topics, not of patterns.
    std::array<std::set<std::string>, engine::kTableSize> topicWords;
    std::map<std::string, int> topicsUsing;
    for (int g = 1; g <= engine::kTableSize; ++g) {
        for (const LinedText& pattern : topics.patterns[g - 1]) {
            // Only the pattern side is lowered here. The shared words are looked up as they come,
            // so they must already be in lower case to be found.
            const std::string lowered = engine::LowerAscii(pattern.text);
            const int count = engine::CountItems(lowered, '*');
            for (int w = 1; w <= count; ++w)
                topicWords[g - 1].insert(engine::GetItem(lowered, w, '*'));
        }
        for (const std::string& word : topicWords[g - 1])
            ++topicsUsing[word];
    }
    int nearest = 0;
    double most = 0;
    for (int g = 1; g <= engine::kTableSize; ++g) {
        double weight = 0;
        // A word that four topics use adds 0.25 and a word of this topic alone adds 1, so one
        // telling word outweighs three such common ones (0.75). The contains test also keeps the
        // divisor at 1 or more.
        for (const std::string& word : sharedWords)
            if (topicWords[g - 1].contains(word))
                weight += 1.0 / topicsUsing[word];
        // Strictly greater, so a tie stays with the lower topic number and a weight of 0 never
        // selects a topic.
        if (weight > most) {
            most = weight;
            nearest = g;
        }
    }
    return nearest;
}

// The topic the suggestion is tried in when no topic is near: the first without patterns.
int FreeTopic(const KeywordTopics& topics) {
    for (int g = 1; g <= engine::kTableSize; ++g)
        if (topics.patterns[g - 1].empty())
            return g;
    // Every topic has patterns. AdviseOnGroup then tries the suggestion without adding it to the
    // index.
    return 0;
}

// Whole-number division rounds down, so 2 of 3 gives "66%". An empty whole gives "0%" instead of
// dividing by zero.
std::string Percent(std::size_t part, std::size_t whole) {
    return std::to_string(whole == 0 ? 0 : part * 100 / whole) + "%";
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void PrintGroup(std::ostream& out, std::size_t rank, const MessageGroup& group,
                const std::vector<UnknownMessage>& messages, const KeywordTopics& topics) {
    out << '#' << rank << ": " << Plural(group.members.size(), "message", "messages");
    if (group.users > 0)
        out << " from " << Plural(static_cast<std::size_t>(group.users), "user", "users");
    out << "; shared words: "
        << (group.sharedWords.empty() ? std::string("none, only common words")
                                      : ToTerminal(JoinWords(group.sharedWords, " ")))
        << '\n';
    std::vector<std::string> shown;
    for (const std::size_t m : group.members) {
        // The limit counts distinct texts, so repeats of one message do not use up the examples.
        if (shown.size() == kExamples)
            break;
        const std::string& text = messages[m].text;
        if (std::find(shown.begin(), shown.end(), text) == shown.end())
            shown.push_back(text);
    }
    for (const std::string& text : shown)
        out << "    \"" << ToTerminal(text) << "\"\n";
    if (group.suggestedWords.empty()) {
        out << "    no suggested pattern: the messages hold only common words\n";
        return;
    }
    const GroupAdvice advice = AdviseOnGroup(group, messages, topics);
    out << "    suggested pattern: " << ToTerminal(JoinWords(group.suggestedWords, "*"))
        << "; nearest topic: "
        << (advice.nearestTopic == 0 ? std::string("none")
                                     : ToTerminal(NumberedTopic(topics, advice.nearestTopic)));
    if (advice.clashes.empty()) {
        out << "; no clash\n";
        return;
    }
    out << "; clashes with:\n";
    for (const PatternClash& clash : advice.clashes) {
        out << "      topic " << ToTerminal(NumberedTopic(topics, clash.topic))
            << " through pattern " << ToTerminal(clash.pattern.text) << " (" << topics.path << ':'
            << clash.pattern.line << ")\n";
    }
}

}  // namespace

GroupAdvice AdviseOnGroup(const MessageGroup& group, const std::vector<UnknownMessage>& messages,
                          const KeywordTopics& topics) {
    GroupAdvice advice;
    advice.nearestTopic = NearestTopic(group.sharedWords, topics);
    if (group.suggestedWords.empty())
        return advice;
    const int target = advice.nearestTopic != 0 ? advice.nearestTopic : FreeTopic(topics);

    const std::string suggestion = JoinWords(group.suggestedWords, "*");
    engine::PatternIndex index;
    // Patterns go in by their order in the topic, because the index of a match is used below to
    // find the pattern again in topics.patterns. The suggestion must come after them, or it would
    // shift the positions in its topic.
    for (int g = 1; g <= engine::kTableSize; ++g)
        for (const LinedText& pattern : topics.patterns[g - 1])
            index.Add(g, pattern.text);
    if (target != 0)
        index.Add(target, suggestion);

    std::vector<std::string> probes{JoinWords(group.suggestedWords, " ")};
    for (const std::size_t m : group.members) {
        // The suggestion's own words already take one place, so the loop stops at 201 probes:
        // those words and up to 200 distinct messages.
        if (probes.size() > kClashProbes)
            break;
        if (std::find(probes.begin(), probes.end(), messages[m].text) == probes.end())
            probes.push_back(messages[m].text);
    }
    std::set<std::pair<int, int>> seen;
    for (const std::string& probe : probes) {
        // A message the suggestion does not match cannot show a clash, whatever other patterns
        // reach it.
        if (!engine::MatchPattern(suggestion, engine::NormaliseMessage(probe)))
            continue;
        const engine::PatternMatches matches =
            index.Match(probe, engine::PatternRule::SpecificPatternsWin);
        for (const engine::PatternRef& ref : matches.candidates) {
            // Skipping the target topic also skips the suggestion itself, which has no entry in
            // topics.patterns. The set then keeps a pattern that reaches many probes from being
            // listed more than once.
            if (ref.group == target || !seen.insert({ref.group, ref.index}).second)
                continue;
            advice.clashes.push_back(
                {ref.group, topics.patterns[ref.group - 1][static_cast<std::size_t>(ref.index)]});
        }
    }
    return advice;
}

bool ReadGroupCount(std::string_view text, int& top) {
    // Six digits make at most 999999, which fits an int, so stoi cannot throw. Signs and spaces
    // are refused, and top is left unchanged on false.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    top = std::stoi(std::string(text));
    return true;
}

int RunUnknownReport(const UnknownOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<UnknownMessage> messages;
    try {
        messages =
            ReadUnknownMessages(platform::SplitTextLines(platform::ReadFileBytes(options.file)));
    } catch (const platform::Error& error) {
        err << kProgram << options.file << ": " << ToTerminal(error.what()) << '\n';
        return 1;
    }
    std::vector<Finding> findings;
    const KeywordTopics topics = ReadKeywordTopics(options.knowledgeDir, findings);
    // Errors in the knowledge base are reported but do not stop the run or change the return
    // value; the groups are set against whatever topics were read.
    for (const Finding& finding : findings)
        if (finding.severity == Severity::Error)
            err << kProgram << FormatFinding(finding) << '\n';

    const Grouping grouping = GroupMessages(messages, StopWords());
    // A negative top is raised to 0 before the cast; as an unsigned number it would become huge
    // and show every group.
    const std::size_t shown =
        std::min(grouping.groups.size(), static_cast<std::size_t>(std::max(options.top, 0)));
    for (std::size_t i = 0; i < shown; ++i)
        PrintGroup(out, i + 1, grouping.groups[i], messages, topics);

    std::size_t largest = 0;
    // Takes the groups from the front, so it relies on GroupMessages putting the largest first.
    // The sum does not depend on how many groups were shown.
    for (std::size_t i = 0; i < grouping.groups.size() && i < kLargest; ++i)
        largest += grouping.groups[i].members.size();
    out << Plural(messages.size(), "message", "messages");
    if (grouping.users > 0)
        out << " from " << Plural(static_cast<std::size_t>(grouping.users), "user", "users");
    out << ", " << Plural(grouping.groups.size(), "group", "groups") << " (" << shown
        << " shown); the " << kLargest << " largest groups hold "
        << Percent(largest, messages.size()) << " of the messages\n";
    return 0;
}

}  // namespace tools
