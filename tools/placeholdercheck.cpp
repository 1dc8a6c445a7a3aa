// Placeholder checks. A bracketed word counts as meant for a placeholder when it differs from
// one only in letter case or blanks ("[NAMe]", "[AGE ]"), or when it is written in capitals like
// the placeholders are ("[HEIGHT]"). Other bracketed texts ("[smiles]") are the author's own.
#include "tools/placeholdercheck.h"

#include <algorithm>

#include "engine/placeholders.h"

namespace tools {
namespace {

constexpr std::size_t kLongestPlaceholderLike = 24;

bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

// The bracketed text with its blanks removed and its letters in capitals.
std::string Squeezed(std::string_view bracketed) {
    std::string squeezed;
    for (char c : bracketed) {
        if (c == ' ' || c == '\t')
            continue;
        squeezed.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return squeezed;
}

const engine::Placeholder* Exactly(std::string_view bracketed) {
    for (const engine::Placeholder& placeholder : engine::kPlaceholders)
        if (placeholder.text == bracketed)
            return &placeholder;
    return nullptr;
}

std::string KnownList() {
    std::string list;
    for (const engine::Placeholder& placeholder : engine::kPlaceholders) {
        if (!list.empty())
            list += ", ";
        list += placeholder.text;
    }
    return list;
}

void CheckBracketed(std::string_view bracketed, std::vector<std::string>& problems) {
    // The user's placeholders, "[USER]" and "[USER:name|text]", are filled after these.
    if (Exactly(bracketed) != nullptr || bracketed == "[USER]" ||
        bracketed.substr(0, 6) == "[USER:")
        return;
    const std::string squeezed = Squeezed(bracketed);
    const std::string_view word = bracketed.substr(1, bracketed.size() - 2);
    if (const engine::Placeholder* meant = Exactly(squeezed)) {
        problems.push_back("'" + std::string(bracketed) + "' is not filled: the placeholder is '" +
                           std::string(meant->text) + "', in capitals and without blanks");
    } else if (!word.empty() && std::all_of(word.begin(), word.end(), IsCapital)) {
        problems.push_back("'" + std::string(bracketed) +
                           "' is not a placeholder and is sent as it stands; the placeholders "
                           "are " +
                           KnownList());
    }
}

}  // namespace

std::vector<std::string> PlaceholderProblems(std::string_view answer) {
    std::vector<std::string> problems;
    for (std::size_t open = answer.find('['); open != std::string_view::npos;
         open = answer.find('[', open + 1)) {
        const std::size_t close = answer.find_first_of("[]", open + 1);
        if (close == std::string_view::npos || answer[close] != ']' ||
            close - open + 1 > kLongestPlaceholderLike)
            continue;
        CheckBracketed(answer.substr(open, close - open + 1), problems);
    }
    for (const engine::Placeholder& placeholder : engine::kPlaceholders) {
        const std::size_t first = answer.find(placeholder.text);
        if (first != std::string_view::npos &&
            answer.find(placeholder.text, first + 1) != std::string_view::npos) {
            problems.push_back("'" + std::string(placeholder.text) +
                               "' occurs more than once: only the first is filled");
        }
    }
    return problems;
}

}  // namespace tools
