// Reading a line typed at the terminal without showing it, for passwords. On anything that is
// not a terminal (a pipe, a file) reading is unchanged.
#pragma once

#include <istream>
#include <string>

namespace app {

// True when standard input is a terminal.
bool InputIsTerminal();

// One line from in without its line end ("\n" or "\r\n"); nothing at the end of the input.
// When in is standard input on a terminal, echo is off while the line is typed.
bool ReadHiddenLine(std::istream& in, std::string& line);

// One line from in without its line end; false at the end of the input.
bool ReadAnswerLine(std::istream& in, std::string& line);

}  // namespace app
