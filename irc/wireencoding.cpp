// The wire encoding: the per-line decision for received lines and the conversion of sent ones.
#include "irc/wireencoding.h"

#include "platform/utf8.h"

namespace irc {

TIdIRCEncoding EncodingNamed(std::string_view name) {
    return name == "Windows-1252" ? enWindows1252 : enUTF8;
}

std::string FromWire(std::string_view line, TIdIRCEncoding encoding) {
    // Decided per line: a user whose client still sends Windows-1252 stays readable beside
    // those that send UTF-8.
    return encoding == enUTF8 ? platform::Utf8OrCp1252ToCp1252(line) : std::string(line);
}

std::string ToWire(std::string_view line, TIdIRCEncoding encoding) {
    return encoding == enUTF8 ? platform::Cp1252ToUtf8(line) : std::string(line);
}

std::size_t WireSize(std::string_view text, TIdIRCEncoding encoding) {
    return encoding == enUTF8 ? platform::Utf8Size(text) : text.size();
}

std::size_t WireFittingPrefix(std::string_view text, std::size_t wireBytes,
                              TIdIRCEncoding encoding) {
    if (encoding == enUTF8)
        return platform::Utf8FittingPrefix(text, wireBytes);
    return text.size() < wireBytes ? text.size() : wireBytes;
}

void EncodingTransport::WriteLine(const std::string& line) {
    wire_->WriteLine(ToWire(line, encoding_));
}

std::string EncodingTransport::ReadLine(const ReadSettings& settings) {
    return FromWire(wire_->ReadLine(settings), encoding_);
}

}  // namespace irc
