// Checking the substitutions file: rules that change nothing, short forms given twice, and
// replacement words that no pattern holds, each named with its file and line. The rules as the
// robot reads them are kept, each with its line, for the examples check.
#pragma once

#include <string>
#include <vector>

#include "engine/substitutions.h"
#include "tools/examplecheck.h"
#include "tools/knowledgecheck.h"

namespace tools {

struct ScannedSubstitutions {
    std::string path;             // the file, as findings name it
    engine::Substitutions rules;  // as the robot reads them
    std::vector<int> lines;       // the line of each of rules.Rules()
};

// Reads the file at path when it exists (a missing file is no finding: the robot then reads
// messages without substitutions) and adds a finding for each rule the robot leaves out or that
// does not do what it seems to, judged against the patterns of topics.
ScannedSubstitutions CheckSubstitutions(const std::string& path, const KeywordTopics& topics,
                                        std::vector<Finding>& findings);

}  // namespace tools
