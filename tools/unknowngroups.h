// Grouping the messages the robot did not understand by the words that carry their topic, so
// that an author reads a few dozen groups, largest first, instead of thousands of lines.
//
// Each message is normalised by the robot's own rules and reduced to its content words: its
// distinct words that are not stop words. Then, again and again, the key that covers the most
// content words of the messages not yet grouped (its message count times its word count) forms a
// group of every such message: a key is a pair of content words, or a single word. A message
// sharing no key with another message stays a group of its own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/stopwords.h"

namespace tools {

// One line of UnknownReply.log.
struct UnknownMessage {
    std::string text;  // as written, Windows-1252
    std::string user;  // empty when the line does not tell
};

// The file's lines as messages, blank lines left out. A file whose every line has the form of a
// conversation-log line, "[time] <nick> text", tells the users; any other file holds the text
// alone, as the robot writes it.
std::vector<UnknownMessage> ReadUnknownMessages(const std::vector<std::string>& lines);

struct MessageGroup {
    std::vector<std::size_t> members;  // indices into the messages, in file order
    // The content words that more than half of the members hold, the most held first (ties in the
    // order of the first member's words).
    std::vector<std::string> sharedWords;
    // The words of a pattern for the group: its key, and more shared words that every member
    // holds, up to three words in all. Empty when the messages hold no content word.
    std::vector<std::string> suggestedWords;
    int users = 0;  // distinct users among the members; 0 when the file does not tell
};

struct Grouping {
    std::vector<MessageGroup> groups;  // largest first, ties in the order of their first member
    int users = 0;                     // distinct users in all; 0 when the file does not tell
};

Grouping GroupMessages(const std::vector<UnknownMessage>& messages, const WordSet& stopWords);

// The normalised message's content words in the order they first occur.
std::vector<std::string> ContentWords(const std::string& message, const WordSet& stopWords);

}  // namespace tools
