// Reading the keyword file with lines and names for the authors' tools.
#include "tools/keywordtopics.h"

#include "engine/knowledgeline.h"
#include "platform/textfile.h"
#include "tools/entryscan.h"

namespace tools {

namespace {

// Reads list files into tables that keep the line of every item, and makes printable topic names
// from them. ReadKeywordTopics calls ScanListFile, which takes entries from ForEachEntry, has
// TableNumber judge the number and stores items and label; TopicName and NumberedTopic read the
// result. Groups count from 1 but the arrays from 0, so a group passed in must lie between 1 and
// 1000. Trimmed drops blanks and tabs at both ends.
std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace

bool ScanListFile(const std::string& path, std::string_view unreadable,
                  std::string_view consequence, std::vector<Finding>& findings, LinedTable& table,
                  std::array<std::string, engine::kTableSize>* names) {
    return ForEachEntry(
        path, unreadable, findings, [&](int lineNumber, const engine::KnowledgeLine& line) {
            const std::vector<std::string_view> items = engine::ListItems(line);
            // This test has to stay ahead of TableNumber: the other way round, a line with a bad
            // number but no items would become an error.
            if (items.empty())
                return;
            const auto number =
                TableNumber(path, lineNumber, line.numberText, consequence, findings);
            if (!number)
                return;
            for (const std::string_view item : items)
                table[*number - 1].push_back({std::string(item), lineNumber});
            const std::string label = Trimmed(line.label);
            // A line without a label stores an empty name, which leaves the place open for the
            // label of a later line.
            if (names != nullptr && (*names)[*number - 1].empty())
                (*names)[*number - 1] = label;
        });
}

KeywordTopics ReadKeywordTopics(const std::string& dir, std::vector<Finding>& findings) {
    KeywordTopics topics;
    topics.path = platform::FolderPrefix(dir) + engine::kKeywordFile;
    // The result is not needed here: an unreadable file leaves its finding and empty tables, and
    // path is already set for later findings.
    ScanListFile(topics.path, ": the patterns of this base are not known",
                 ": the patterns of this line are left out", findings, topics.patterns,
                 &topics.names);
    return topics;
}

std::string TopicName(const KeywordTopics& topics, int group) {
    const std::string& name = topics.names[group - 1];
    if (!name.empty())
        return name;
    const auto& patterns = topics.patterns[group - 1];
    return patterns.empty() ? std::string() : patterns.front().text;
}

std::string NumberedTopic(const KeywordTopics& topics, int group) {
    const std::string name = TopicName(topics, group);
    return std::to_string(group) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace tools
