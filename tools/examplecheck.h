// Checking the examples file: messages that authors expect to reach a topic, run through the
// robot's own reading (normalisation, substitutions, repairs) and pattern selection, so that a
// pattern of another topic that catches one of them is found before a user meets it.
//
// Examples.PM2 has the knowledge files' line format, "N = message;message;...", and the robot
// never reads it. Between the number and " = " a line may say "also M" (or "also M, K"): topics
// that truly fit its messages as well, so that reaching them is no clash ("31 also 55 = what are
// you doing this weekend"); any other text there is a name for the reader and is ignored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/knowledgerules.h"
#include "engine/patternindex.h"
#include "engine/substitutions.h"
#include "engine/worddictionary.h"
#include "tools/keywordtopics.h"
#include "tools/knowledgecheck.h"

namespace tools {

struct ExampleTally {
    int examples = 0;  // every message on a line whose topic number is valid
    int onTopic = 0;   // those that reach their topic and no topic it does not name
};

// The substitution rules the examples are read with, each with its line for the findings.
struct LinedSubstitutions {
    std::string path;                              // the substitutions file, as findings name it
    const engine::Substitutions* rules = nullptr;  // nothing: no substitutions
    const std::vector<int>* lines = nullptr;       // the line of each rule
};

// Reads the examples file at path and adds a finding for every example that reaches a topic it
// should not (naming the pattern and its line), that reaches nothing, or whose topic has no
// patterns, and one at the substitutions file for each rule that turns an example away from its
// topic (the example reaches only its topics without the substitutions, but not with them).
// Selection and reading are the robot's defaults: specific patterns win, typos are repaired where
// the default dictionaries from the shelf dictionaries do not know the word (none without one).
ExampleTally CheckExamples(const std::string& path, const KeywordTopics& topics,
                           const LinedSubstitutions& substitutions, std::vector<Finding>& findings,
                           const std::shared_ptr<engine::DictionaryShelf>& dictionaries = nullptr);

}  // namespace tools
