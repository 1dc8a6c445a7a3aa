// Matching all patterns at once. A pattern word can only ever be satisfied by an equal word of
// the normalised message, and the first message word equal to it satisfies every copy of it, so
// a pattern matches exactly when its distinct words all occur in the message. Numbering the
// words once at load turns that into array reads per reply.
#include "engine/patternindex.h"

#include <algorithm>

#include "engine/matcher.h"
#include "platform/error.h"

namespace engine {

void PatternIndex::Add(int group, std::string_view pattern) {
    if (group < 1 || group > kTableSize)
        throw platform::ListIndexOutOfBounds(group);
    const std::string lowered = LowerAscii(pattern);

    std::vector<std::uint32_t> ids;
    if (!lowered.empty()) {
        std::size_t begin = 0;
        while (true) {
            const std::size_t end = std::min(lowered.find('*', begin), lowered.size());
            const std::string_view word = std::string_view(lowered).substr(begin, end - begin);
            auto it = vocabulary_.find(word);
            if (it == vocabulary_.end()) {
                it = vocabulary_
                         .emplace(std::string(word), static_cast<std::uint32_t>(vocabulary_.size()))
                         .first;
            }
            if (std::find(ids.begin(), ids.end(), it->second) == ids.end())
                ids.push_back(it->second);
            if (end == lowered.size())
                break;
            begin = end + 1;
        }
    }
    groups_[static_cast<std::size_t>(group - 1)].push_back(
        {static_cast<std::uint32_t>(words_.size()), static_cast<std::uint32_t>(ids.size())});
    words_.insert(words_.end(), ids.begin(), ids.end());
}

void PatternIndex::Clear() {
    vocabulary_.clear();
    words_.clear();
    for (auto& group : groups_)
        group.clear();
}

std::vector<int> PatternIndex::MatchingGroups(std::string_view message) const {
    std::vector<int> result;
    const std::string normalised = NormaliseMessage(message);
    if (normalised.empty())
        return result;

    std::vector<unsigned char> present(vocabulary_.size(), 0);
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = std::min(normalised.find(' ', begin), normalised.size());
        const auto it = vocabulary_.find(std::string_view(normalised).substr(begin, end - begin));
        if (it != vocabulary_.end())
            present[it->second] = 1;
        if (end == normalised.size())
            break;
        begin = end + 1;
    }

    for (int g = 0; g < kTableSize; ++g) {
        for (const Prepared& pattern : groups_[static_cast<std::size_t>(g)]) {
            const std::uint32_t* word = words_.data() + pattern.firstWord;
            const std::uint32_t* last = word + pattern.wordCount;
            while (word != last && present[*word])
                ++word;
            if (word == last)
                result.push_back(g + 1);
        }
    }
    return result;
}

}  // namespace engine
