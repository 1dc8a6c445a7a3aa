// Fuzz target for the split of a received line: arbitrary lines (the input cut at LF) parsed into
// one value that is reused from line to line, as the client reuses it. Besides the sanitizers'
// checks, the reused value must equal a fresh split of the same line, no part may exceed its
// limit, only a line with all its parameter places taken may be discarded, and the content must
// hold every parameter split from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "irc/parsedline.h"

using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static irc::ParsedLine reused;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (true) {
        const auto end = input.find('\n');
        const std::string_view text = input.substr(0, end);
        irc::ParseLineInto(text, reused);
        const irc::ParsedLine fresh = irc::ParseLine(text);
        Check(reused == fresh);
        Check(fresh.params.size() <= irc::kMaxParams);
        Check(fresh.content.size() <= 512);
        // A user's address is cut; a server's name is kept whole.
        if (fresh.prefix.find('!') != std::string::npos)
            Check(fresh.address.size() <= 512);
        Check(!fresh.discarded || fresh.params.size() == irc::kMaxParams);
        for (const auto& param : fresh.params)
            Check(fresh.content.find(param) != std::string_view::npos);
        if (end == std::string_view::npos)
            break;
        input.remove_prefix(end + 1);
    }
    return 0;
}
