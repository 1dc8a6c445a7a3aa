// Stretched words and typos. The typo look-up keys every pattern word by its forms with one byte
// left out: a word one edit away from a target always shares such a form with it (a dropped or
// added byte, a changed byte at the same place, a swap at one of the two places), and the
// candidates that share one by chance are ruled out by the exact check.
#include "engine/wordrepair.h"

#include <algorithm>

#include "engine/delimitedlist.h"
#include "engine/matcher.h"

namespace engine {

namespace {

bool IsLetter(char c) {
    return IsWordByte(c) && !(c >= '0' && c <= '9');
}

// The word with every run of more than `keep` equal letters cut to `keep` of them; runs of two
// stay whole when onlyStretches holds.
std::string Shortened(std::string_view word, std::size_t keep, bool onlyStretches = false) {
    std::string result;
    for (std::size_t i = 0; i < word.size();) {
        std::size_t run = 1;
        while (i + run < word.size() && word[i + run] == word[i])
            ++run;
        const bool cut = IsLetter(word[i]) && run > keep && !(onlyStretches && run == 2);
        result.append(cut ? keep : run, word[i]);
        i += run;
    }
    return result;
}

bool AllLetters(std::string_view word) {
    return std::all_of(word.begin(), word.end(), IsLetter);
}

bool HasStretch(std::string_view word) {
    for (std::size_t i = 2; i < word.size(); ++i)
        if (IsLetter(word[i]) && word[i] == word[i - 1] && word[i] == word[i - 2])
            return true;
    return false;
}

// True when a and b differ by exactly one added, dropped or changed byte, or by two neighbouring
// bytes swapped.
bool OneEditApart(std::string_view a, std::string_view b) {
    if (a.size() < b.size())
        std::swap(a, b);
    if (a.size() - b.size() > 1)
        return false;
    std::size_t i = 0;
    while (i < b.size() && a[i] == b[i])
        ++i;
    if (a.size() != b.size())
        return a.substr(i + 1) == b.substr(i);
    if (i == a.size())
        return false;
    if (a.substr(i + 1) == b.substr(i + 1))
        return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);
}

}  // namespace

void WordRepair::AddPattern(std::string_view pattern) {
    const std::string lowered = LowerAscii(pattern);
    for (const std::string_view word : Items(lowered, '*'))
        AddWord(word);
}

void WordRepair::AddWord(std::string_view word) {
    if (word.empty() || !known_.emplace(word).second)
        return;
    knownSketch_.Add(word);
    // Numbers are not misspelt words, and a typo of at least the shortest length is at most one
    // byte shorter than its target.
    if (word.size() + 1 < kShortestRepairedTypo || !AllLetters(word))
        return;
    const auto target = static_cast<std::uint32_t>(targets_.size());
    targets_.emplace_back(word);
    const auto file = [&](std::string key) {
        std::vector<std::uint32_t>& list = byKey_[std::move(key)];
        if (list.empty() || list.back() != target)
            list.push_back(target);
    };
    file(std::string(word));
    for (std::size_t i = 0; i < word.size(); ++i)
        file(std::string(word.substr(0, i)).append(word.substr(i + 1)));
}

void WordRepair::Clear() {
    *this = WordRepair();
}

bool WordRepair::Knows(std::string_view word) const {
    return knownSketch_.MayHold(word) && known_.find(word) != known_.end();
}

std::vector<std::string> WordRepair::UnstretchedForms(std::string_view word) {
    if (!HasStretch(word))
        return {};
    std::vector<std::string> forms{Shortened(word, 1)};
    // "hellooo" is "hello": the double that belongs to the word stays.
    if (std::string kept = Shortened(word, 1, true); kept != forms.front())
        forms.push_back(std::move(kept));
    forms.push_back(Shortened(word, 2));
    return forms;
}

std::optional<std::string> WordRepair::WithoutEndDouble(std::string_view word) {
    const std::size_t n = word.size();
    if (n < 3 || !AllLetters(word) || word[n - 1] != word[n - 2])
        return std::nullopt;
    return std::string(word.substr(0, n - 1));
}

std::optional<std::string> WordRepair::Corrected(std::string_view word) const {
    if (word.size() < kShortestRepairedTypo || !AllLetters(word) || Knows(word))
        return std::nullopt;
    std::vector<std::uint32_t> found;
    const auto collect = [&](std::string_view key) {
        const auto it = byKey_.find(key);
        if (it == byKey_.end())
            return;
        for (const std::uint32_t target : it->second)
            if (std::find(found.begin(), found.end(), target) == found.end() &&
                OneEditApart(word, targets_[target]))
                found.push_back(target);
    };
    collect(word);
    std::string key;
    for (std::size_t i = 0; i < word.size(); ++i) {
        key.assign(word.substr(0, i)).append(word.substr(i + 1));
        collect(key);
    }
    if (found.size() != 1)
        return std::nullopt;
    return targets_[found.front()];
}

}  // namespace engine
