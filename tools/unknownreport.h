// The report of parlom4t-kbcheck --unknown: the groups of messages the robot did not understand,
// largest first, each with a suggested pattern set against the knowledge base (the nearest topic,
// and whether the pattern would clash with a pattern of another topic).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tools/keywordtopics.h"
#include "tools/unknowngroups.h"

namespace tools {

// A pattern of the base that reaches a message the suggested pattern was meant for.
struct PatternClash {
    int topic = 0;
    LinedText pattern;
};

struct GroupAdvice {
    // The topic whose patterns hold the most of the group's shared words, each word counting
    // 1 / the number of topics whose patterns hold it (the lowest number of those that hold
    // equally much); 0 when no pattern holds any.
    int nearestTopic = 0;
    // The clash rule of the examples check: with the suggested pattern added to the nearest topic
    // (to a topic of its own when there is none), every pattern of another topic that is a
    // candidate for a message the suggestion matches, by the robot's selection with specific
    // patterns winning. The messages tried are the group's and the suggestion's words alone.
    std::vector<PatternClash> clashes;
};

GroupAdvice AdviseOnGroup(const MessageGroup& group, const std::vector<UnknownMessage>& messages,
                          const KeywordTopics& topics);

struct UnknownOptions {
    std::string file = "UnknownReply.log";
    std::string
        knowledgeDir;  // the knowledge base to set the groups against; "" the current folder
    int top = 20;      // groups shown
};

// The number of groups to show as typed after --top: a whole number of 0 or more, stored in top.
bool ReadGroupCount(std::string_view text, int& top);

// Reads the file, groups its messages and prints the report on out: the top groups, then the
// summary line. Problems go to err. Returns 0, or 1 when the file cannot be read.
int RunUnknownReport(const UnknownOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tools
