// Checking the words of the patterns against how the robot reads a message: a word that the
// substitutions replace never stands in a message when it is matched ("how*r*u" once "r" reads
// "are"), and a word that no spelling dictionary accepts is often a typo in the base itself
// (users who spell it right never reach the pattern).
#pragma once

#include <string>
#include <vector>

#include "engine/worddictionary.h"
#include "tools/keywordtopics.h"
#include "tools/knowledgecheck.h"
#include "tools/substitutioncheck.h"

namespace tools {

// Adds a warning at the pattern's line for each word of it that a one-word substitution rule
// replaces, and, when dictionary is given, for each word of five letters or more without a digit
// that it does not accept and that no substitution rule names.
void CheckPatternWords(const KeywordTopics& topics, const ScannedSubstitutions& substitutions,
                       const engine::WordDictionary* dictionary, std::vector<Finding>& findings);

}  // namespace tools
