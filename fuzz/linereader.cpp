// Fuzz target for the receive buffer: arbitrary bytes arrive in chunks of arbitrary sizes, and
// complete lines are taken out under arbitrary limits, as the reader does between reads. Besides
// the sanitizers' checks, every take must remove exactly the line and at most its CR LF, and no
// line may hold an LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "irc/linebuffer.h"
#include "platform/error.h"

using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes choose the limits: short lines reach the limit rules quickly.
    irc::LineLimits limits;
    limits.maxLineLength = data[0] % 64;
    limits.action = (data[1] & 1) ? irc::maSplit : irc::maException;
    std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

    irc::LineBuffer buffer;
    std::string line;
    while (!input.empty()) {
        // Each chunk's size comes from its own first byte, so the cuts fall anywhere.
        const std::size_t chunk = 1 + static_cast<unsigned char>(input[0]) % 17;
        const std::string_view bytes = input.substr(0, chunk);
        input.remove_prefix(bytes.size());
        buffer.Append(bytes);
        try {
            for (;;) {
                const std::size_t before = buffer.Size();
                if (!buffer.TakeLine(line, limits))
                    break;
                const std::size_t removed = before - buffer.Size();
                Check(removed >= line.size() && removed - line.size() <= 2);
                Check(line.find('\n') == std::string::npos);
            }
        } catch (const platform::Error&) {
            return 0;  // the reader ends the connection on this error
        }
    }
    return 0;
}
