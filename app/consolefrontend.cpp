// Memo lines and errors on the standard streams, in UTF-8.
#include "app/consolefrontend.h"

#include <utility>

#include "platform/cp1252.h"
#include "platform/errorbox.h"

namespace app {
namespace {

std::string Utf8(const std::string& cp1252) {
    return platform::FromCp1252(cp1252).toStdString();
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(std::ostream& out, std::ostream& err,
                                 std::function<std::string()> now)
    : out_(out), err_(err), now_(std::move(now)) {}

void ConsoleFrontEnd::ShowError(const std::string& message) {
    err_ << Utf8(platform::ErrorBoxText(message)) << std::endl;
}

void ConsoleFrontEnd::AppendMemoLine(const std::string& line) {
    out_ << '[' << now_() << "] " << Utf8(line) << std::endl;
}

void ConsoleFrontEnd::ShowErrorNote(const std::string& note) {
    err_ << Utf8(note) << std::endl;
}

}  // namespace app
