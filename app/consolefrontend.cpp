// Memo lines and errors on the standard streams, in UTF-8.
#include "app/consolefrontend.h"

#include <utility>

#include "platform/errorbox.h"
#include "platform/utf8.h"

namespace app {

ConsoleFrontEnd::ConsoleFrontEnd(std::ostream& out, std::ostream& err,
                                 std::function<std::string()> now)
    : out_(out), err_(err), now_(std::move(now)) {}

void ConsoleFrontEnd::ShowError(const std::string& message) {
    err_ << platform::Cp1252ToUtf8(platform::ErrorBoxText(message)) << std::endl;
}

void ConsoleFrontEnd::AppendMemoLine(const std::string& line) {
    out_ << '[' << now_() << "] " << platform::Cp1252ToUtf8(line) << std::endl;
}

void ConsoleFrontEnd::ShowErrorNote(const std::string& note) {
    err_ << platform::Cp1252ToUtf8(note) << std::endl;
}

}  // namespace app
