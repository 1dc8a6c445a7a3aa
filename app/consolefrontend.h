// The front end of a robot without a window: memo lines go to the output stream with the local
// time in front, error boxes and their notes to the error stream. Both are flushed line by line,
// so a service manager's journal sees each line when it happens. Control bytes in a line, which
// came from anybody on the network, are shown as "\xNN" so that they cannot steer the terminal.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/memolines.h"  // ShowControlBytes, StampedLine
#include "app/robot.h"

namespace app {

class ConsoleFrontEnd : public RobotFrontEnd {
  public:
    // now gives the time text put in front of each memo line.
    ConsoleFrontEnd(std::ostream& out, std::ostream& err, std::function<std::string()> now);

    // What the window shows in an error box.
    void ShowError(const std::string& message);

    // RobotFrontEnd
    void AppendMemoLine(const std::string& line) override;
    void ClearMemo() override {}                          // a stream keeps what it showed
    void EnableConnectionButtons(bool, bool) override {}  // no buttons
    void ShowErrorNote(const std::string& note) override;

  private:
    std::ostream& out_;
    std::ostream& err_;
    std::function<std::string()> now_;
};

}  // namespace app
