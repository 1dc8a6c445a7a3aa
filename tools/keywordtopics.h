// The keyword file as the authors' tools read it: every pattern with the line it stands on and
// every topic's short name, so that a report can say "topic 7 (where from)" and point at the line
// of a pattern. Read by the loader's own line rules.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/knowledgerules.h"
#include "tools/knowledgecheck.h"

namespace tools {

// A text read from a knowledge file, with the line it stands on.
struct LinedText {
    std::string text;
    int line = 0;
};

using LinedTable = std::array<std::vector<LinedText>, engine::kTableSize>;

// The keyword file as the checker read it.
struct KeywordTopics {
    std::string path;  // the keyword file, as findings name it
    LinedTable patterns;
    // The text between the number and " = " of the group's first line that has one, such as
    // "where from"; a topic without one is named by its first pattern.
    std::array<std::string, engine::kTableSize> names;
};

// Adds every item of the file at path to its list of table, as the robot's loader would; an
// empty list text stores nothing and its number is never read. Lines the robot would refuse are
// findings, their text followed by consequence (or by unreadable for a file that cannot be
// read, and then the result is false). names, when given, takes the label of each number's first
// line that has one.
bool ScanListFile(const std::string& path, std::string_view unreadable,
                  std::string_view consequence, std::vector<Finding>& findings, LinedTable& table,
                  std::array<std::string, engine::kTableSize>* names = nullptr);

// The keyword file of the folder dir ("" for the current folder), its problems left in findings.
KeywordTopics ReadKeywordTopics(const std::string& dir, std::vector<Finding>& findings);

// The topic's short name (see KeywordTopics::names); empty for a topic without patterns.
std::string TopicName(const KeywordTopics& topics, int group);

// "7 (where from)", as the reports name a topic; "7" for a topic without a name or patterns.
std::string NumberedTopic(const KeywordTopics& topics, int group);

}  // namespace tools
