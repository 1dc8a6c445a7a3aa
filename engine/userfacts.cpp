// A user's facts and their file lines.
#include "engine/userfacts.h"

#include <algorithm>

#include "engine/captures.h"
#include "engine/matcher.h"

namespace engine {

bool UserFacts::Set(std::string_view name, std::string_view value) {
    if (!IsFactName(name))
        return false;
    // Cleaned before the look-up, so a value that comes out empty leaves the old one standing.
    std::string clean = CleanFactValue(value);
    if (clean.empty())
        return false;
    std::string key = LowerAscii(name);
    const auto it = std::find_if(facts_.begin(), facts_.end(),
                                 [&](const Fact& fact) { return fact.first == key; });
    // A new value takes the old one's place, so the fact keeps its position in All and in the
    // file.
    if (it != facts_.end())
        it->second = std::move(clean);
    else
        facts_.emplace_back(std::move(key), std::move(clean));
    return true;
}

const std::string* UserFacts::Find(std::string_view name) const {
    const std::string key = LowerAscii(name);
    const auto it = std::find_if(facts_.begin(), facts_.end(),
                                 [&](const Fact& fact) { return fact.first == key; });
    // The pointer leads into facts_; a Set that adds a fact, or a Clear, can leave it dangling.
    return it == facts_.end() ? nullptr : &it->second;
}

std::string CleanFactValue(std::string_view value) {
    std::string clean;
    for (const char c : value) {
        // Where char is signed, a byte such as 0xE4 would be negative and be dropped as a control
        // byte without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            continue;
        // Looks at what was kept, not at the input, so blanks parted only by a control byte also
        // become one.
        if (c == ' ' && (clean.empty() || clean.back() == ' '))
            continue;
        clean.push_back(c);
    }
    if (clean.size() > kCaptureBytes)
        clean.resize(kCaptureBytes);
    // Trimmed after the cut, because the cut itself can leave a blank at the end.
    while (!clean.empty() && clean.back() == ' ')
        clean.pop_back();
    return clean;
}

std::string FactsFileBytes(const UserFacts& facts) {
    std::string bytes;
    for (const UserFacts::Fact& fact : facts.All())
        bytes += fact.first + " = " + fact.second + "\r\n";
    return bytes;
}

void ReadFactsLine(std::string_view line, UserFacts& facts) {
    const std::size_t equals = line.find(" = ");
    if (equals == std::string_view::npos)
        return;
    // A value holding " = " survives writing and reading, as only the first one splits. When a
    // name occurs twice, the later usable line wins.
    facts.Set(line.substr(0, equals), line.substr(equals + 3));
}

}  // namespace engine
