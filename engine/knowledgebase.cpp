// The knowledge tables and their loader. Keyword and answer lines append the ";"-separated
// items of their list text to list <number>; a reactions line sets the reaction text of group
// <number> to its whole list text (the line format itself: knowledgeline.h).
#include "engine/knowledgebase.h"

#include "engine/knowledgeline.h"
#include "engine/knowledgerules.h"
#include "platform/error.h"
#include "platform/textfile.h"

namespace engine {

namespace {

// Fills the knowledge tables from four files and keeps the structures derived from them in step. A
// keyword goes through AddKeyword into the table, the pattern index, the typo repair and, if it
// has one, the capture list, so adding to the table alone would leave matching unaware of it.
// Keyword and answer lines add to what is there, while a reaction replaces the earlier one. Read
// then combines substitutions, repair and dictionaries to interpret a message.
template <typename Append>
void LoadLists(const std::string& path, Append append) {
    platform::TextReader reader(path);
    std::string text;
    while (reader.ReadLine(text)) {
        const auto line = SplitKnowledgeLine(text);
        if (!line)
            continue;
        const std::vector<std::string_view> items = ListItems(*line);
        if (items.empty())
            continue;
        const int number = ReadTableNumber(line->numberText);
        for (const std::string_view item : items)
            append(number, std::string(item));
    }
}

void LoadReactions(const std::string& path, KnowledgeBase& knowledge) {
    platform::TextReader reader(path);
    std::string text;
    while (reader.ReadLine(text)) {
        const auto line = SplitKnowledgeLine(text);
        if (!line)
            continue;
        // Unlike the list loader, this does not skip a line whose list text is empty. When a group
        // has several lines, the last one stands.
        const int group = ReadTableNumber(line->numberText);
        CheckReactionNumbers(line->listText);
        knowledge.SetReaction(group, std::string(line->listText));
    }
}

}  // namespace

const TextList& KnowledgeBase::Keywords(int group) const {
    return keywordTable_[TableIndex(group)];
}

const TextList& KnowledgeBase::Answers(int list) const {
    return answerTable_[TableIndex(list)];
}

const std::string& KnowledgeBase::Reaction(int group) const {
    return reactionTable_[TableIndex(group)];
}

// Null means that the pattern has no capture, which MatchWithCaptures takes as a match without
// further conditions. The pointer leads into captures_, so don't keep it across AddKeyword or
// Clear.
const Capture* KnowledgeBase::CaptureOf(const PatternRef& pattern) const {
    for (const auto& [ref, capture] : captures_)
        if (ref == pattern)
            return &capture;
    return nullptr;
}

void KnowledgeBase::AddKeyword(int group, std::string pattern) {
    TextList& list = keywordTable_[TableIndex(group)];
    SplitPattern split = SplitCapture(pattern);
    patterns_.Add(group, split.words, split.capture.has_value());
    // The size before push_back is the position the pattern is about to get, so this must come
    // before the list grows: the first keyword of group 3 is {3, 0}. The index and the repair get
    // the words without the braces, while the table keeps the full pattern.
    if (split.capture)
        captures_.emplace_back(PatternRef{group, static_cast<int>(list.size())},
                               std::move(*split.capture));
    repair_.AddPattern(split.words);
    list.push_back(std::move(pattern));
}

void KnowledgeBase::AddAnswer(int list, std::string answer) {
    answerTable_[TableIndex(list)].push_back(std::move(answer));
}

void KnowledgeBase::SetReaction(int group, std::string reaction) {
    reactionTable_[TableIndex(group)] = std::move(reaction);
}

bool KnowledgeBase::AddSubstitution(std::string_view shortForm, std::string_view replacement) {
    return substitutions_.Add(shortForm, replacement);
}

// The dictionary shelf is set aside and put back because the assignment would replace it along
// with the tables; a reload thus keeps the shelf it had.
void KnowledgeBase::Clear() {
    // Assigning fresh tables also gives their memory back, which shut-down relies on.
    std::shared_ptr<DictionaryShelf> shelf = std::move(shelf_);
    *this = KnowledgeBase();
    shelf_ = std::move(shelf);
}

MessageReading KnowledgeBase::Read(std::string_view message,
                                   const std::function<bool()>& repairTypos,
                                   const std::function<std::string()>& dictionaryNames) const {
    // The dictionary is passed as a callback, so the names are asked for and the shelf opened only
    // if ReadMessage calls it. Without a shelf it gets null, and an empty dictionaryNames selects
    // the default dictionaries.
    return ReadMessage(message, substitutions_, repair_, repairTypos,
                       [&]() -> const WordDictionary* {
                           if (shelf_ == nullptr)
                               return nullptr;
                           return shelf_->Open(dictionaryNames ? dictionaryNames()
                                                               : std::string(kDefaultDictionaries));
                       });
}

void LoadKnowledgeBase(KnowledgeBase& knowledge, const std::string& dir, std::string* readingFile) {
    // Without this, a second load would append its keywords and answers to those of the first.
    knowledge.Clear();
    const std::string prefix = platform::FolderPrefix(dir);
    const auto reading = [&](const char* name) {
        const std::string path = prefix + name;
        // Set before the file is opened, so that if loading ends in an exception the caller can
        // tell which file was in hand.
        if (readingFile != nullptr) {
            *readingFile = path;
        }
        return path;
    };

    LoadLists(reading(kKeywordFile),
              [&](int group, std::string item) { knowledge.AddKeyword(group, std::move(item)); });
    LoadLists(reading(kAnswerFile),
              [&](int list, std::string item) { knowledge.AddAnswer(list, std::move(item)); });
    LoadReactions(reading(kReactionFile), knowledge);
    LoadSubstitutions(knowledge.substitutions_, reading(kSubstitutionFile));
}

}  // namespace engine
