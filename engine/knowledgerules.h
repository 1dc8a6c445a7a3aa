// The rules every reader of the knowledge base shares: the robot's loader, reply selection, the
// user memory and the authors' checker. Keeping them here means a change to the table size or a
// file name cannot leave one reader behind.
#pragma once

#include <cstddef>

#include "platform/error.h"

namespace engine {

// Keyword groups, answer lists, reactions and topic flags are all numbered 1 to kTableSize.
inline constexpr int kTableSize = 1000;

constexpr bool IsTableNumber(long long number) {
    return number >= 1 && number <= kTableSize;
}

// Where table number n sits in an array of kTableSize entries; any other number raises "List
// index out of bounds (n)", the error of every table read or written with a bad number.
inline std::size_t TableIndex(int number) {
    if (!IsTableNumber(number))
        throw platform::ListIndexOutOfBounds(number);
    return static_cast<std::size_t>(number - 1);
}

// The files of a knowledge base, in the order the robot loads them (the substitutions file may be
// missing); the examples file is read only by the authors' checker.
inline constexpr const char* kKeywordFile = "KeyWords.PM2";
inline constexpr const char* kAnswerFile = "Answers.PM2";
inline constexpr const char* kReactionFile = "Reactions.PM2";
inline constexpr const char* kSubstitutionFile = "Substitutions.PM2";
inline constexpr const char* kExampleFile = "Examples.PM2";

}  // namespace engine
