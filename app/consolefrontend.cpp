// Memo lines and errors on the standard streams, in UTF-8.
#include "app/consolefrontend.h"

#include <utility>

#include "platform/errorbox.h"
#include "platform/utf8.h"

namespace app {
namespace {

// A line as the terminal gets it.
std::string ForTerminal(const std::string& line) {
    return platform::Cp1252ToUtf8(ShowControlBytes(line));
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(std::ostream& out, std::ostream& err,
                                 std::function<std::string()> now)
    : out_(out), err_(err), now_(std::move(now)) {}

void ConsoleFrontEnd::ShowError(const std::string& message) {
    err_ << ForTerminal(platform::ErrorBoxText(message)) << std::endl;
}

void ConsoleFrontEnd::AppendMemoLine(const std::string& line) {
    out_ << StampedLine(now_(), ForTerminal(line)) << std::endl;
}

void ConsoleFrontEnd::ShowErrorNote(const std::string& note) {
    err_ << ForTerminal(note) << std::endl;
}

}  // namespace app
