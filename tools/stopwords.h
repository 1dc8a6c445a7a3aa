// The words that carry no topic (tools/stopwords.txt): grouping the messages the robot did not
// understand looks past them, and a suggested pattern never uses one.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace tools {

using WordSet = std::unordered_set<std::string>;

// The text of tools/stopwords.txt as the build found it.
extern const char* const kStopWordsText;

// The words of a stop-word text (UTF-8): blank-separated words, "#" to the line's end a comment.
// Each word is normalised like a message, so it compares with a message's words as they are.
WordSet ParseStopWords(std::string_view text);

// The built-in list, parsed once.
const WordSet& StopWords();

}  // namespace tools
