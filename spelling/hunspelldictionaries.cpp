// Opening the spelling library's dictionaries and asking them about one word of a message.
#include "spelling/hunspelldictionaries.h"

#include <hunspell.hxx>

#include <algorithm>
#include <filesystem>

#include "platform/utf8.h"

namespace spelling {

namespace {

// Enough for a long chat; the answers are forgotten all at once when there are more.
constexpr std::size_t kKeptAnswers = 20000;

// Finds dictionary pairs by name, loads them and answers whether a word is spelled correctly in
// one of them. HunspellShelf::Open splits the setting, builds a HunspellDictionaries for it and
// passes on a note about what was not found. Accepts looks among its kept answers first and lets
// Look ask the dictionaries only for a new word. Words arrive in Windows-1252 and are converted
// just for dictionaries in UTF-8. Accepts is const but changes the kept answers, so calls on one
// object from several threads need a lock around them.
bool IsPlainName(std::string_view name) {
    // The ranges are spelled out so that the locale has no say in what a letter is. A dot or a
    // slash fails, and so does a name of more than 64 bytes.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// The first letter as a capital; messages are lower-cased from A to Z only, and their umlauts
// are the small ones.
std::string Capitalised(std::string_view word) {
    std::string result(word);
    if (result.empty())
        return result;
    char& first = result.front();
    // In Windows-1252 a small umlaut lies 0x20 above its capital, so 0xE4 becomes 0xC4. Any other
    // first byte stays as it is, and Look then sees no second form to try.
    if (first >= 'a' && first <= 'z')
        first = static_cast<char>(first - 'a' + 'A');
    else if (first == '\xE4' || first == '\xF6' || first == '\xFC')
        first = static_cast<char>(static_cast<unsigned char>(first) - 0x20);
    return result;
}

}  // namespace

struct HunspellDictionaries::Loaded {
    Loaded(const std::string& aff, const std::string& dic)
        : hunspell(aff.c_str(), dic.c_str()), utf8(hunspell.get_dict_encoding() == "UTF-8") {}

    // Dictionaries in a single-byte encoding are Latin-1 or Latin-9 in practice, which agree
    // with Windows-1252 on every letter a message keeps.
    bool Spells(std::string_view word) {
        return hunspell.spell(utf8 ? platform::Cp1252ToUtf8(word) : std::string(word));
    }

    // Must stay declared before utf8: members are initialised in the order of declaration, and
    // utf8 is computed from the opened dictionary.
    Hunspell hunspell;
    bool utf8;
};

std::vector<std::string> SystemDictionaryFolders() {
    return {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell"};
}

std::vector<std::string> DictionaryNames(std::string_view names) {
    std::vector<std::string> result;
    while (true) {
        const std::size_t comma = names.find(',');
        // Without a comma the position is npos, and substr then takes all that is left.
        std::string_view item = names.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        if (!item.empty())
            result.emplace_back(item);
        // Tested after the item is added, so the last name is not lost, and before the prefix is
        // removed: npos + 1 wraps to 0, which would remove nothing and repeat the last item
        // forever.
        if (comma == std::string_view::npos)
            return result;
        names.remove_prefix(comma + 1);
    }
}

std::string DictionaryPackage(std::string_view name) {
    std::string package = "hunspell-";
    for (const char c : name)
        package.push_back(c == '_'                 ? '-'
                          : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a')
                                                   : c);
    return package;
}

HunspellDictionaries::HunspellDictionaries(const std::vector<std::string>& names,
                                           const std::vector<std::string>& folders) {
    // Each name ends up either loaded from the first folder that has both of its files or listed
    // as missing. The .aff and the .dic must lie in the same folder; halves from two folders are
    // not paired.
    for (const std::string& name : names) {
        bool found = false;
        for (const std::string& folder : folders) {
            // Leaves found false, so a refused name is reported as missing like one without files.
            if (!IsPlainName(name))
                break;
            const std::string stem = folder + "/" + name;
            // With an error code, a folder that is absent or cannot be read counts as "no file
            // here" instead of throwing out of the constructor.
            std::error_code error;
            if (!std::filesystem::is_regular_file(stem + ".aff", error) ||
                !std::filesystem::is_regular_file(stem + ".dic", error))
                continue;
            loaded_.push_back(std::make_unique<Loaded>(stem + ".aff", stem + ".dic"));
            found = true;
            break;
        }
        if (!found)
            missing_.push_back(name);
    }
}

// Defaulted here and not in the header, because destroying the unique_ptrs needs the complete type
// Loaded.
HunspellDictionaries::~HunspellDictionaries() = default;

bool HunspellDictionaries::Look(std::string_view word) const {
    const std::string capitalised = Capitalised(word);
    // The capitalised form is asked only when it differs: "haus" is tried as "haus" and then
    // "Haus", while "Haus" costs one look-up per dictionary.
    for (const auto& dictionary : loaded_)
        if (dictionary->Spells(word) || (capitalised != word && dictionary->Spells(capitalised)))
            return true;
    return false;
}

bool HunspellDictionaries::Accepts(std::string_view word) const {
    if (loaded_.empty() || word.empty())
        return false;
    const auto kept = answers_.find(std::string(word));
    if (kept != answers_.end())
        return kept->second;
    // Emptied before the new answer goes in, so the map never holds more than kKeptAnswers entries
    // and the current word is its first afterwards.
    if (answers_.size() >= kKeptAnswers)
        answers_.clear();
    const bool accepted = Look(word);
    answers_.emplace(word, accepted);
    return accepted;
}

std::string MissingDictionariesNote(const std::vector<std::string>& names,
                                    const std::vector<std::string>& missing) {
    // No names also means none missing, yet that case needs its own note, hence the second
    // condition.
    if (missing.empty() && !names.empty())
        return {};
    std::string listed;
    std::string packages;
    for (const std::string& name : missing) {
        listed += (listed.empty() ? "" : ", ") + name;
        packages += (packages.empty() ? "" : " ") + DictionaryPackage(name);
    }
    if (names.empty())
        return "No spelling dictionary is named (Dictionaries in section Misc): typos are not "
               "mended";
    // As many missing as named means nothing was opened. The packages are separated by blanks, so
    // the list can follow an install command as it is.
    if (missing.size() == names.size())
        return "No spelling dictionary could be loaded (" + listed +
               "): typos are not mended; install " + packages;
    return "Spelling dictionary not found: " + listed + "; install " + packages;
}

HunspellShelf::HunspellShelf(Note note, std::vector<std::string> folders)
    : note_(std::move(note)), folders_(std::move(folders)) {}

// The shelf owns what it returns. The pointer holds until a call with other names replaces the
// set, so a caller should ask again for each use and not store it.
const engine::WordDictionary* HunspellShelf::Open(std::string_view names) {
    // Before the first call openNames_ has no value and so differs even from "", which makes an
    // empty setting build its set and tell its note once. The raw text is compared: "en_US,de_DE"
    // and "en_US, de_DE" count as different and load again.
    if (openNames_ != names) {
        const std::vector<std::string> named = DictionaryNames(names);
        open_ = std::make_unique<HunspellDictionaries>(named, folders_);
        openNames_ = std::string(names);
        openNote_ = MissingDictionariesNote(named, open_->Missing());
        if (!openNote_.empty() && note_)
            note_(openNote_);
    }
    // A set without any dictionary is kept, so that its note is not repeated, but handed out as
    // null.
    return open_->Empty() ? nullptr : open_.get();
}

}  // namespace spelling
