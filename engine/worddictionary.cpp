// Words that lost their apostrophe in the normalised message.
#include "engine/worddictionary.h"

#include <array>
#include <string>

namespace engine {

namespace {

// The endings of contractions, with the bytes that stood before the apostrophe: "dont" is
// "don't" ("n" + "'t"), "theyre" is "they're", "gehts" is "geht's".
struct Contraction {
    std::string_view ending;  // as the normalised message holds it
    std::size_t keep;         // how many of its bytes stay before the apostrophe
};
constexpr std::array<Contraction, 7> kContractions{{
    {"nt", 1},
    {"re", 0},
    {"ve", 0},
    {"ll", 0},
    {"s", 0},
    {"d", 0},
    {"m", 0},
}};

}  // namespace

bool AcceptsTypedWord(const WordDictionary& dictionary, std::string_view word) {
    if (dictionary.Accepts(word))
        return true;
    // "o'clock"
    if (word.size() > 2 && word[0] == 'o' && dictionary.Accepts("o'" + std::string(word.substr(1))))
        return true;
    for (const Contraction& c : kContractions) {
        if (word.size() <= c.ending.size() || !word.ends_with(c.ending))
            continue;
        // A possessive of a word that ends in s is written with the apostrophe alone: "yess" is
        // a stretched "yes", not "yes's".
        if (c.ending == "s" && word[word.size() - 2] == 's')
            continue;
        std::string form(word.substr(0, word.size() - c.ending.size() + c.keep));
        form.push_back('\'');
        form.append(c.ending.substr(c.keep));
        if (dictionary.Accepts(form))
            return true;
    }
    return false;
}

}  // namespace engine
