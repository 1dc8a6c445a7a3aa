// Echo off with termios for as long as one line is read.
#include "app/terminalinput.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace app {
namespace {

// Restores the terminal's settings however the read ends.
class EchoOff {
  public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
            return;
        }
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool ReadAnswerLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

bool ReadHiddenLine(std::istream& in, std::string& line) {
    if (&in == &std::cin && InputIsTerminal()) {
        EchoOff hidden;
        const bool read = ReadAnswerLine(in, line);
        std::cerr << "\n";  // the Enter that ended the line was not echoed either
        return read;
    }
    return ReadAnswerLine(in, line);
}

}  // namespace app
