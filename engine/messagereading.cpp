// Reading a message word by word.
#include "engine/messagereading.h"

#include "engine/delimitedlist.h"
#include "engine/matcher.h"

namespace engine {

namespace {

std::string Joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t n) {
    std::string text;
    for (std::size_t k = from; k < from + n; ++k) {
        if (k > from)
            text.push_back(' ');
        text.append(words[k]);
    }
    return text;
}

bool HasDigit(std::string_view word) {
    return word.find_first_of("0123456789") != std::string_view::npos;
}

// The change that reads a word no pattern knows as a known one: a stretched word shortened, or a
// word doubled at its end read with one letter there (to a pattern word or a one-word short
// form; the end double only while typosOn() holds), else a typo mended while typosOn() holds. A
// word the dictionary accepts was meant as typed and stays; without a dictionary only stretches of
// three letters or more are shortened, since nothing then tells a typo from a word the patterns do
// not use.
std::optional<ReadChange> Repaired(std::string_view word, const Substitutions& substitutions,
                                   const WordRepair& repair, const std::function<bool()>& typosOn,
                                   const std::function<const WordDictionary*()>& dictionary) {
    if (word.empty() || repair.Knows(word) || HasDigit(word))
        return std::nullopt;
    const auto asKnown = [&](const std::string& form) -> std::optional<ReadChange> {
        if (repair.Knows(form))
            return ReadChange{std::string(word), form, std::nullopt};
        const std::vector<std::string_view> alone{form};
        if (const auto rule = substitutions.LongestAt(alone, 0))
            return ReadChange{std::string(word), substitutions.Rules()[*rule].replacement, rule};
        return std::nullopt;
    };
    std::optional<ReadChange> change;
    bool needsDictionary = true;
    for (const std::string& form : WordRepair::UnstretchedForms(word)) {
        change = asKnown(form);
        if (change) {
            needsDictionary = false;
            break;
        }
    }
    // A doubled last letter is a slip of the finger like a typo, and mended only with them.
    if (!change) {
        if (const auto form = WordRepair::WithoutEndDouble(word))
            change = asKnown(*form);
        if (change && !typosOn())
            return std::nullopt;
    }
    if (!change) {
        if (substitutions.Mentions(word))
            return std::nullopt;
        auto corrected = repair.Corrected(word);
        if (!corrected || !typosOn())
            return std::nullopt;
        change = ReadChange{std::string(word), std::move(*corrected), std::nullopt};
    }
    const WordDictionary* words = dictionary();
    if (words == nullptr ? needsDictionary : AcceptsTypedWord(*words, word))
        return std::nullopt;
    return change;
}

}  // namespace

MessageReading ReadMessage(std::string_view message, const Substitutions& substitutions,
                           const WordRepair& repair, const std::function<bool()>& repairTypos,
                           const std::function<const WordDictionary*()>& dictionary) {
    MessageReading reading;
    reading.text = NormaliseMessage(message);
    if (reading.text.empty())
        return reading;
    const std::vector<std::string_view> words = Items(reading.text, ' ');
    std::optional<bool> typosAsked;
    const std::function<bool()> typosOn = [&] {
        if (!typosAsked)
            typosAsked = repairTypos();  // once per message, and only when it matters
        return *typosAsked;
    };
    std::optional<const WordDictionary*> opened;
    const std::function<const WordDictionary*()> dictionaryOnce = [&] {
        if (!opened)
            opened = dictionary ? dictionary() : nullptr;  // once per message, when it matters
        return *opened;
    };

    std::string text;
    text.reserve(reading.text.size());
    for (std::size_t at = 0; at < words.size();) {
        if (at > 0)
            text.push_back(' ');
        const std::string_view word = words[at];
        if (const auto rule = substitutions.LongestAt(words, at)) {
            const Substitutions::Rule& r = substitutions.Rules()[*rule];
            reading.changes.push_back({Joined(words, at, r.words), r.replacement, rule});
            text += r.replacement;
            at += r.words;
            continue;
        }
        ++at;
        std::optional<ReadChange> change =
            Repaired(word, substitutions, repair, typosOn, dictionaryOnce);
        if (change) {
            text += change->read;
            reading.changes.push_back(std::move(*change));
        } else {
            text.append(word);
        }
    }
    if (!reading.changes.empty())
        reading.text = std::move(text);
    return reading;
}

}  // namespace engine
