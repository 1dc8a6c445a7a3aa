// The spelling library's dictionaries behind the engine's WordDictionary seam: NAME.aff and
// NAME.dic from the system's dictionary folders, opened by name ("en_US"), and a shelf that keeps
// what it opened for as long as the same names are asked for.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/worddictionary.h"

namespace spelling {

// Where Debian's dictionary packages put their files, searched in this order.
std::vector<std::string> SystemDictionaryFolders();

// The names of a Dictionaries setting ("en_US, de_DE"): split at commas, blanks trimmed, empty
// items left out.
std::vector<std::string> DictionaryNames(std::string_view names);

// The Debian package that brings the dictionary of that name: "en_US" -> "hunspell-en-us".
std::string DictionaryPackage(std::string_view name);

// The dictionaries of names that are found in folders. A name that is not a plain name (letters,
// digits, "_" and "-") is never looked up, so a setting cannot point at other files.
class HunspellDictionaries : public engine::WordDictionary {
  public:
    HunspellDictionaries(const std::vector<std::string>& names,
                         const std::vector<std::string>& folders);
    ~HunspellDictionaries() override;

    bool Empty() const { return loaded_.empty(); }
    const std::vector<std::string>& Missing() const { return missing_; }

    // As written or with a capital first letter (German nouns, names). The answers are kept: a
    // word the dictionaries reject costs far more than a hash look-up, and chat repeats itself.
    bool Accepts(std::string_view word) const override;

  private:
    struct Loaded;
    bool Look(std::string_view word) const;

    std::vector<std::unique_ptr<Loaded>> loaded_;
    std::vector<std::string> missing_;
    mutable std::unordered_map<std::string, bool> answers_;
};

// Opens the dictionaries a Dictionaries setting names, keeping the last set opened. Tells the
// operator through note, once per set of names, which dictionaries are missing and which package
// brings them, and that typos are not mended when none could be opened.
class HunspellShelf : public engine::DictionaryShelf {
  public:
    using Note = std::function<void(const std::string&)>;
    explicit HunspellShelf(Note note = {},
                           std::vector<std::string> folders = SystemDictionaryFolders());

    const engine::WordDictionary* Open(std::string_view names) override;
    // What was told about the names opened last; empty when all of them were opened.
    const std::string& OpenNote() const { return openNote_; }

  private:
    Note note_;
    std::string openNote_;
    std::vector<std::string> folders_;
    std::optional<std::string> openNames_;
    std::unique_ptr<HunspellDictionaries> open_;
};

// The note for a set of names of which missing could not be opened (all of them when none
// could): "" when nothing is missing.
std::string MissingDictionariesNote(const std::vector<std::string>& names,
                                    const std::vector<std::string>& missing);

}  // namespace spelling
