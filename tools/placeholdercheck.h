// Placeholder mistakes in one answer text: words in brackets that look like a placeholder but
// are not one, and placeholders written twice, of which only the first is filled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// One text per problem, in the order they occur; empty when the answer is fine.
std::vector<std::string> PlaceholderProblems(std::string_view answer);

}  // namespace tools
