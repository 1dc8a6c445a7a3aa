// Which topic gave an answer that a conversation log holds: the topic whose answer lists hold a
// text that, with its placeholders as wildcards, equals the logged answer. The log keeps the
// answer with the persona's facts filled in, and the persona may have changed since.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/knowledgebase.h"

namespace tools {

// True when answer equals answerTemplate with each placeholder ("[NAME]", "[AGE]", ...) standing
// for any text, the empty one included.
bool MatchesWithPlaceholders(std::string_view answer, std::string_view answerTemplate);

struct AnswerOrigin {
    std::vector<int> topics;   // every topic one of whose reaction alternatives gives the answer
    bool repeatList = false;   // answer list 2 gives it: a topic talked about before
    bool noMatchList = false;  // answer list 1 gives it: the message was not understood
    bool Known() const { return !topics.empty() || repeatList || noMatchList; }
};

class AnswerOrigins {
  public:
    explicit AnswerOrigins(const engine::KnowledgeBase& knowledge);

    AnswerOrigin Find(std::string_view answer) const;

  private:
    // An alternative's answer lists, in order; its answers are joined by single blanks.
    using Alternative = std::vector<int>;

    bool Gives(std::string_view answer, const int* lists, std::size_t count) const;

    const engine::KnowledgeBase& knowledge_;
    std::vector<std::vector<Alternative>> alternatives_;  // per topic, from 1
};

}  // namespace tools
