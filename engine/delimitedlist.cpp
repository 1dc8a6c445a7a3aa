// Delimited-list operations over byte strings.
#include "engine/delimitedlist.h"

#include <algorithm>

namespace engine {

int CountItems(std::string_view text, char separator) {
    if (text.empty())
        return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), separator));
}

namespace {

// The bounds of item n, or false when there is no such item.
bool FindItem(std::string_view text, int n, char separator, std::size_t& begin, std::size_t& end) {
    if (n < 1 || text.empty())
        return false;
    begin = 0;
    for (int k = 1; k < n; ++k) {
        const std::size_t next = text.find(separator, begin);
        if (next == std::string_view::npos)
            return false;
        begin = next + 1;
    }
    end = text.find(separator, begin);
    if (end == std::string_view::npos)
        end = text.size();
    return true;
}

}  // namespace

std::string GetItem(std::string_view text, int n, char separator) {
    std::size_t begin = 0, end = 0;
    if (!FindItem(text, n, separator, begin, end))
        return {};
    return std::string(text.substr(begin, end - begin));
}

std::string RemoveItem(std::string_view text, int n, char separator) {
    std::size_t begin = 0, end = 0;
    if (!FindItem(text, n, separator, begin, end))
        return std::string(text);
    // Joining the other items with the separator gives: the text before the item without the
    // separator that closed the item before it, or the text after the item without its own
    // separator when it was the first.
    std::string result;
    if (begin > 0) {
        result.assign(text.substr(0, begin - 1));
        if (end < text.size())
            result.append(text.substr(end));
    } else if (end < text.size()) {
        result.assign(text.substr(end + 1));
    }
    return result;
}

std::vector<std::string_view> Items(std::string_view text, char separator) {
    std::vector<std::string_view> items;
    if (text.empty())
        return items;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = std::min(text.find(separator, begin), text.size());
        items.push_back(text.substr(begin, end - begin));
        if (end == text.size())
            return items;
        begin = end + 1;
    }
}

}  // namespace engine
