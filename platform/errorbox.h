// What the error box says: the program's title and the error's text with a full stop appended
// unless it ends in one. The console front end prints the same text, so this part needs no window.
#pragma once

#include <string>

namespace platform {

inline constexpr const char* kProgramTitle = "Parlo-M4T II";

// The text the box shows for a message: a full stop appended unless it already ends in one.
std::string ErrorBoxText(const std::string& message);

}  // namespace platform
