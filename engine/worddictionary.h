// The seam between reading a message and the spelling dictionaries: whether a word is a word of
// the languages the robot reads. A word a dictionary accepts was typed as meant, so the reading
// never turns it into another word; only a word no dictionary knows may be a typo.
#pragma once

#include <string_view>

namespace engine {

// The dictionaries a profile names when it names none ("Dictionaries" in section Misc).
inline constexpr std::string_view kDefaultDictionaries = "en_US,de_DE";

class WordDictionary {
  public:
    virtual ~WordDictionary() = default;
    // word: a word of a normalised message, lower-case Windows-1252 bytes (a to z, digits, ß, ä,
    // ö, ü). True when any of the dictionaries holds it, in any capitalisation.
    virtual bool Accepts(std::string_view word) const = 0;
};

// Opens dictionaries by their names, a comma-separated list such as "en_US,de_DE". Loading is
// slow, so an implementation keeps what it opened for the next call with the same names.
class DictionaryShelf {
  public:
    virtual ~DictionaryShelf() = default;
    // Nothing when none of the names can be loaded: the reading then mends no typos.
    virtual const WordDictionary* Open(std::string_view names) = 0;
};

// True when the dictionary accepts word as typed or as the English or German contraction it
// stands for once the message lost its apostrophe ("dont", "theyre", "oclock").
bool AcceptsTypedWord(const WordDictionary& dictionary, std::string_view word);

}  // namespace engine
