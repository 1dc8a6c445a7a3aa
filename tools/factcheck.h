// Checks of what users tell about themselves: captures that can never take anything, facts that
// answers or reaction conditions use but no pattern captures, and facts captured but used by no
// answer (a note: keeping them may still be meant).
#pragma once

#include <string>
#include <vector>

#include "tools/keywordtopics.h"
#include "tools/knowledgecheck.h"

namespace tools {

struct LinedReaction {
    std::string text;
    int line = 0;  // 0: no line set it
};

struct FactCheckInput {
    const KeywordTopics& topics;
    std::string answerPath;
    const LinedTable& answers;
    std::string reactionPath;
    const std::vector<LinedReaction>& reactions;  // by group, from 1 (index 0 is group 1)
};

void CheckFacts(const FactCheckInput& input, std::vector<Finding>& findings);

}  // namespace tools
