// Fuzz target for the wire encoding: arbitrary bytes as a received line and as a line to send,
// with invalid and overlong UTF-8, surrogates and stray continuation bytes among them. Checks
// that a received line is taken as UTF-8 exactly when another decoder finds it valid, and as the
// bytes it is otherwise; that every sent line is UTF-8 that reads back as what was sent; and that
// a cut counted in wire bytes fits, is the longest that fits and never splits a character.
#include <QByteArrayView>
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "irc/wireencoding.h"
#include "platform/cp1252.h"
#include "platform/utf8.h"

namespace {

using fuzzcheck::Check;

bool ValidForAnotherDecoder(std::string_view bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), bytes.size()));
    return !decoder.hasError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    using irc::enUTF8;
    using irc::enWindows1252;

    // Received.
    const std::string received = irc::FromWire(input, enUTF8);
    const bool valid = ValidForAnotherDecoder(input);
    Check(platform::Utf8ToCp1252(input).has_value() == valid);
    if (valid) {
        Check(received.size() <= input.size());
        // Read back unchanged unless a character had to become '?'.
        Check(platform::Cp1252ToUtf8(received) == input || received.find('?') != std::string::npos);
    } else {
        Check(received == input);
    }
    Check(irc::FromWire(input, enWindows1252) == input);

    // Sent.
    const std::string wire = irc::ToWire(input, enUTF8);
    Check(ValidForAnotherDecoder(wire));
    Check(platform::Utf8ToCp1252(wire) == std::string(input));
    Check(wire.size() == irc::WireSize(input, enUTF8));
    Check(irc::ToWire(input, enWindows1252) == input);

    // Cuts, with a limit the input chooses.
    const std::size_t limit = size > 0 ? data[0] % 64 : 0;
    const std::size_t fits = irc::WireFittingPrefix(input, limit, enUTF8);
    Check(fits <= size);
    const std::string piece = irc::ToWire(input.substr(0, fits), enUTF8);
    Check(piece.size() <= limit);
    Check(wire.compare(0, piece.size(), piece) == 0);
    if (fits < size)
        Check(piece.size() + platform::Utf8Size(data[fits]) > limit);
    return 0;
}
