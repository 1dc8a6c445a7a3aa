// Memo lines and errors on the standard streams, in UTF-8.
#include "app/consolefrontend.h"

#include <utility>

#include "platform/errorbox.h"
#include "platform/utf8.h"

namespace app {
namespace {

bool ActsOnTerminal(unsigned char byte) {
    switch (byte) {
        case '\t':
            return false;
        case 0x7F:
        case 0x81:
        case 0x8D:
        case 0x8F:
        case 0x90:
        case 0x9D:
            return true;
        default:
            return byte < 0x20;
    }
}

// A line as the terminal gets it.
std::string ForTerminal(const std::string& line) {
    return platform::Cp1252ToUtf8(ShowControlBytes(line));
}

}  // namespace

std::string ShowControlBytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (ActsOnTerminal(byte)) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

ConsoleFrontEnd::ConsoleFrontEnd(std::ostream& out, std::ostream& err,
                                 std::function<std::string()> now)
    : out_(out), err_(err), now_(std::move(now)) {}

void ConsoleFrontEnd::ShowError(const std::string& message) {
    err_ << ForTerminal(platform::ErrorBoxText(message)) << std::endl;
}

void ConsoleFrontEnd::AppendMemoLine(const std::string& line) {
    out_ << '[' << now_() << "] " << ForTerminal(line) << std::endl;
}

void ConsoleFrontEnd::ShowErrorNote(const std::string& note) {
    err_ << ForTerminal(note) << std::endl;
}

}  // namespace app
