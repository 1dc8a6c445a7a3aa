// The knowledge tables and their loader. Keyword and answer lines append the ";"-separated
// items of their list text to list <number>; a reactions line sets the reaction text of group
// <number> to its whole list text (the line format itself: knowledgeline.h).
#include "engine/knowledgebase.h"

#include "engine/delimitedlist.h"
#include "engine/knowledgeline.h"
#include "platform/error.h"
#include "platform/textfile.h"

namespace engine {

namespace {

std::size_t IndexOf(int number) {
    if (number < 1 || number > kTableSize)
        throw platform::ListIndexOutOfBounds(number);
    return static_cast<std::size_t>(number - 1);
}

template <typename Append>
void LoadLists(const std::string& path, Append append) {
    platform::TextReader reader(path);
    std::string text;
    while (reader.ReadLine(text)) {
        const auto line = SplitKnowledgeLine(text);
        // An empty list text stores nothing, so its number is never looked at.
        if (!line || line->listText.empty())
            continue;
        const int number = ReadTableNumber(line->numberText);
        const int count = CountItems(line->listText, ';');
        std::size_t begin = 0;
        for (int i = 0; i < count; ++i) {
            std::size_t end = line->listText.find(';', begin);
            if (end == std::string_view::npos)
                end = line->listText.size();
            append(number, std::string(line->listText.substr(begin, end - begin)));
            begin = end + 1;
        }
    }
}

void LoadReactions(const std::string& path, KnowledgeBase& knowledge) {
    platform::TextReader reader(path);
    std::string text;
    while (reader.ReadLine(text)) {
        const auto line = SplitKnowledgeLine(text);
        if (!line)
            continue;
        const int group = ReadTableNumber(line->numberText);
        CheckReactionNumbers(line->listText);
        knowledge.SetReaction(group, std::string(line->listText));
    }
}

}  // namespace

const TextList& KnowledgeBase::Keywords(int group) const {
    return keywordTable_[IndexOf(group)];
}

const TextList& KnowledgeBase::Answers(int list) const {
    return answerTable_[IndexOf(list)];
}

const std::string& KnowledgeBase::Reaction(int group) const {
    return reactionTable_[IndexOf(group)];
}

void KnowledgeBase::AddKeyword(int group, std::string pattern) {
    TextList& list = keywordTable_[IndexOf(group)];
    patterns_.Add(group, pattern);
    list.push_back(std::move(pattern));
}

void KnowledgeBase::AddAnswer(int list, std::string answer) {
    answerTable_[IndexOf(list)].push_back(std::move(answer));
}

void KnowledgeBase::SetReaction(int group, std::string reaction) {
    reactionTable_[IndexOf(group)] = std::move(reaction);
}

void KnowledgeBase::Clear() {
    // Assigning fresh tables also gives their memory back, which shut-down relies on.
    *this = KnowledgeBase();
}

void LoadKnowledgeBase(KnowledgeBase& knowledge, const std::string& dir) {
    knowledge.Clear();
    const std::string prefix = platform::FolderPrefix(dir);

    LoadLists(prefix + "KeyWords.PM2",
              [&](int group, std::string item) { knowledge.AddKeyword(group, std::move(item)); });
    LoadLists(prefix + "Answers.PM2",
              [&](int list, std::string item) { knowledge.AddAnswer(list, std::move(item)); });
    LoadReactions(prefix + "Reactions.PM2", knowledge);
}

}  // namespace engine
