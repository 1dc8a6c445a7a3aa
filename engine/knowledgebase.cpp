// The knowledge tables and their loader.
//
// The three files share one line format:
//   number [anything] " = " list text
// A line without " = " is a comment. The number is the text up to the line's first space; the
// list text is everything after the first " = ", verbatim. Keyword and answer lines append the
// ";"-separated items of their list text to list <number>; a reactions line sets the reaction
// text of group <number> to its whole list text.
#include "engine/knowledgebase.h"

#include "engine/delimitedlist.h"
#include "platform/error.h"
#include "platform/textfile.h"
#include "platform/wholenumber.h"

namespace engine {

namespace {

std::size_t IndexOf(int number) {
    if (number < 1 || number > kTableSize)
        throw platform::ListIndexOutOfBounds(number);
    return static_cast<std::size_t>(number - 1);
}

// A table number from a file: a whole number from 1 to 100.
int ReadTableNumber(std::string_view text) {
    const std::int32_t number = platform::ParseWholeNumber(text);
    if (number < 1 || number > kTableSize)
        throw platform::NotANumberFrom1To100(text);
    return number;
}

struct Line {
    std::string_view numberText;
    std::string_view listText;
};

// False for a line without " = ", which holds no entry.
bool SplitLine(std::string_view line, Line& result) {
    const std::size_t equals = line.find(" = ");
    if (equals == std::string_view::npos)
        return false;
    result.numberText = line.substr(0, line.find(' '));
    result.listText = line.substr(equals + 3);
    return true;
}

template <typename Append>
void LoadLists(const std::string& path, Append append) {
    platform::TextReader reader(path);
    std::string text;
    Line line;
    while (reader.ReadLine(text)) {
        // An empty list text stores nothing, so its number is never looked at.
        if (!SplitLine(text, line) || line.listText.empty())
            continue;
        const int number = ReadTableNumber(line.numberText);
        const int count = CountItems(line.listText, ';');
        std::size_t begin = 0;
        for (int i = 0; i < count; ++i) {
            std::size_t end = line.listText.find(';', begin);
            if (end == std::string_view::npos)
                end = line.listText.size();
            append(number, std::string(line.listText.substr(begin, end - begin)));
            begin = end + 1;
        }
    }
}

// Answer-list numbers in a reaction must name a list. Texts that are not numbers at all are left
// for reply selection, which reports them when the topic is answered.
void CheckReactionNumbers(std::string_view reaction) {
    const int alternatives = CountItems(reaction, ';');
    for (int a = 1; a <= alternatives; ++a) {
        const std::string alternative = GetItem(reaction, a, ';');
        const int parts = CountItems(alternative, '+');
        for (int p = 1; p <= parts; ++p) {
            const std::string part = GetItem(alternative, p, '+');
            const auto number = platform::TryParseWholeNumber(part, true);
            if (number && (*number < 1 || *number > kTableSize))
                throw platform::NotANumberFrom1To100(part);
        }
    }
}

void LoadReactions(const std::string& path, KnowledgeBase& knowledge) {
    platform::TextReader reader(path);
    std::string text;
    Line line;
    while (reader.ReadLine(text)) {
        if (!SplitLine(text, line))
            continue;
        const int group = ReadTableNumber(line.numberText);
        CheckReactionNumbers(line.listText);
        knowledge.SetReaction(group, std::string(line.listText));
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
    std::string prefix = dir;
    if (!prefix.empty() && prefix.back() != '/')
        prefix.push_back('/');

    LoadLists(prefix + "KeyWords.PM2",
              [&](int group, std::string item) { knowledge.AddKeyword(group, std::move(item)); });
    LoadLists(prefix + "Answers.PM2",
              [&](int list, std::string item) { knowledge.AddAnswer(list, std::move(item)); });
    LoadReactions(prefix + "Reactions.PM2", knowledge);
}

}  // namespace engine
