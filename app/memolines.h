// What the operator reads about the robot's conversations and the server's lines, in words: who
// wrote what, which answer waits and which went out, who joined, left or changed the nick, and
// the text of the server's numbered replies. Plain functions over a received line's parts, so
// every front end (the window's memo, the output of a robot without a window) and every rule that
// tells the operator something shows the same words. Control bytes that came from the network are
// shown as "\xNN", so the text cannot steer a terminal or hide in the memo.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "irc/parsedline.h"

namespace app {

// The received line in words; empty for a line that tells the operator nothing (the server's
// keep-alive PING and its PONG). ownNick is the robot's nick: a private message to it reads
// "<ann> hello", a message to a channel "<ann:#robbie> hello".
std::string ReceivedLineInWords(const irc::ParsedLine& line, std::string_view ownNick);

// The line as it came from the server, for the debug log and for an operator who asks for it:
// ":" + prefix + " " + command + " " + content (without the prefix part when the line had none).
std::string RawReceivedLine(std::string_view prefix, std::string_view command,
                            std::string_view content);

// "ann: answer waiting (5.4 s)": an answer was chosen and waits for its typing delay.
std::string AnswerWaitingLine(std::string_view nick, std::int32_t delayMs);

// "-> ann: Hello! What's your name?": the answer went out.
std::string AnswerSentLine(std::string_view nick, std::string_view answer);

// The Windows-1252 text with every byte a terminal would act on written as "\xNN" (upper-case
// hex): the C0 controls but tab, DEL, and the five bytes that stand for C1 controls (0x81, 0x8D,
// 0x8F, 0x90, 0x9D). Every other byte stays; a text shown once more stays as it is.
std::string ShowControlBytes(std::string_view text);

// "[12:01:07] line": how the memo, the headless output and Debug.log put the time in front.
std::string StampedLine(std::string_view time, std::string_view line);

}  // namespace app
