// The word-pattern matcher: a pattern is words joined by "*", and it matches a message when
// every one of its words is a word of the message, in any order. These are the plain forms; the
// knowledge base matches through PatternIndex, which gives the same results faster.
#pragma once

#include <string>
#include <string_view>

#include "platform/asciicase.h"

namespace engine {

// Patterns and messages fold A to Z only, as every other name of the program does.
using platform::LowerAscii;

// True for the bytes a normalised message keeps in its words: a to z, 0 to 9, the lower-case
// umlauts and sharp s (0xDF, 0xE4, 0xF6, 0xFC).
bool IsWordByte(char c);

// The message as lower-case words separated by single spaces: apostrophes are deleted, every
// byte that is not a to z, 0 to 9 or one of the lower-case umlauts and sharp s (0xDF, 0xE4,
// 0xF6, 0xFC) becomes a space, runs of spaces become one space (a leading one stays, making the
// first word empty) and a trailing space is dropped.
std::string NormaliseMessage(std::string_view message);

// True when the normalised message is not empty and the lower-cased pattern's words are all
// found among its words.
bool MatchPattern(std::string_view pattern, std::string_view message);

// True when the lower-cased pattern specific holds every word of the lower-cased pattern general
// and at least one word more; a word repeated in a pattern counts once, as it does in matching.
// Of two patterns that both match a message, the more specific one is the closer reading of it.
bool IsMoreSpecific(std::string_view specific, std::string_view general);

}  // namespace engine
