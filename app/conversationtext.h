// The texts and numbers the conversation handler derives from a received line: the message text,
// the mirror lines for the command channel, the typing delay and the target of a channel line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// The part of AContent after its first ":", or the whole of AContent when it holds none.
std::string MessageText(std::string_view content);

// What is mirrored into the command channel: an arrow in grey on white, the nick in bold black,
// a grey colon, then the text in bold light blue (IRC colour and bold codes).
std::string QueryMirror(std::string_view nick, std::string_view text);   // "<--"
std::string AnswerMirror(std::string_view nick, std::string_view text);  // "-->"

// charTime milliseconds per character, computed in 64 bits and clamped to the signed 32-bit
// range, so that a huge CharTime never wraps into a short or negative wait.
std::int32_t TypingDelay(std::int32_t charTime, std::size_t answerLength);

// The first word of AContent (up to its first blank): the target of a channel line.
std::string_view TargetWord(std::string_view content);

}  // namespace app
