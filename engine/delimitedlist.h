// Delimited lists: one text whose items are separated by a single separator byte. Keyword and
// answer lines, reactions and candidate lists use ";", patterns "*", composite reactions "+" and
// messages " ". Items are counted from 1; empty items are items; nothing is trimmed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// 0 for the empty text, otherwise one more than the number of separators.
int CountItems(std::string_view text, char separator);

// Item n (from 1); the empty text when n is not from 1 to CountItems.
std::string GetItem(std::string_view text, int n, char separator);

// The list without item n, rebuilt with the same separator; the text unchanged when n is not
// from 1 to CountItems. Because the result is a plain text, a single empty item left over comes
// back as the empty text, which counts no items ("a;" without item 1 is "").
std::string RemoveItem(std::string_view text, int n, char separator);

// Every item in order, as views into text: none for the empty text.
std::vector<std::string_view> Items(std::string_view text, char separator);

}  // namespace engine
