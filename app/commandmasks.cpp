// The mask matcher: a wildcard match with one step back to the last "*", which never needs more
// than one pass over the sender per "*" of the mask.
#include "app/commandmasks.h"

#include <string>

#include "irc/samename.h"

namespace app {
namespace {

bool SameLetter(char a, char b) {
    return irc::SameNameCp1252(std::string_view(&a, 1), std::string_view(&b, 1));
}

bool MatchesWildcards(std::string_view pattern, std::string_view text) {
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starAt = std::string_view::npos;  // pattern position after the last "*"
    std::size_t starText = 0;                     // where the text stood at that "*"
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = ++p;
            starText = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starAt != std::string_view::npos) {
            p = starAt;  // the last "*" takes one byte more
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The mask with every part written out: nick!user@host.
std::string WholeMask(std::string_view mask) {
    const bool hasNick = mask.find('!') != std::string_view::npos;
    const bool hasHost = mask.find('@') != std::string_view::npos;
    std::string whole;
    if (!hasNick && hasHost)
        whole = "*!";
    whole += mask;
    if (hasNick && !hasHost)
        whole += "@*";
    if (!hasNick && !hasHost)
        whole += "!*@*";
    return whole;
}

}  // namespace

bool MatchesMask(std::string_view mask, std::string_view sender) {
    return MatchesWildcards(WholeMask(mask), sender);
}

bool MayCommand(std::string_view masks, std::string_view sender) {
    bool anyMask = false;
    std::size_t start = 0;
    while (start <= masks.size()) {
        std::size_t end = masks.find(' ', start);
        if (end == std::string_view::npos)
            end = masks.size();
        const std::string_view mask = masks.substr(start, end - start);
        if (!mask.empty()) {
            anyMask = true;
            if (MatchesMask(mask, sender))
                return true;
        }
        start = end + 1;
    }
    return !anyMask;
}

}  // namespace app
