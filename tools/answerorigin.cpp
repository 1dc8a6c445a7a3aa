// Recognising a logged answer.
#include "tools/answerorigin.h"

#include "engine/delimitedlist.h"
#include "engine/knowledgeline.h"
#include "engine/knowledgerules.h"
#include "engine/placeholders.h"
#include "platform/wholenumber.h"

namespace tools {

namespace {

constexpr int kNoMatchList = 1;
constexpr int kRepeatList = 2;

// The next placeholder in text from pos: its place and length; npos when none follows.
std::pair<std::size_t, std::size_t> NextPlaceholder(std::string_view text, std::size_t pos) {
    std::pair<std::size_t, std::size_t> next{std::string_view::npos, 0};
    for (const engine::Placeholder& placeholder : engine::kPlaceholders) {
        const std::size_t at = text.find(placeholder.text, pos);
        if (at < next.first)
            next = {at, placeholder.text.size()};
    }
    return next;
}

}  // namespace

bool MatchesWithPlaceholders(std::string_view answer, std::string_view answerTemplate) {
    // The template as literal pieces between wildcards; the first must begin the answer, the last
    // end it, and the others are taken at their first place after the one before, which never
    // misses a match.
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    while (true) {
        const auto [at, length] = NextPlaceholder(answerTemplate, pos);
        pieces.push_back(answerTemplate.substr(pos, at - pos));
        if (at == std::string_view::npos)
            break;
        pos = at + length;
    }
    if (pieces.size() == 1)
        return answer == pieces.front();
    const std::string_view first = pieces.front();
    const std::string_view last = pieces.back();
    if (answer.size() < first.size() + last.size() || !answer.starts_with(first) ||
        !answer.ends_with(last))
        return false;
    std::string_view middle =
        answer.substr(first.size(), answer.size() - first.size() - last.size());
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::size_t at = middle.find(pieces[i]);
        if (at == std::string_view::npos)
            return false;
        middle.remove_prefix(at + pieces[i].size());
    }
    return true;
}

AnswerOrigins::AnswerOrigins(const engine::KnowledgeBase& knowledge)
    : knowledge_(knowledge), alternatives_(engine::kTableSize + 1) {
    for (int g = 1; g <= engine::kTableSize; ++g) {
        const std::string& reaction = knowledge.Reaction(g);
        const int count = engine::CountItems(reaction, ';');
        for (int k = 1; k <= count; ++k) {
            Alternative lists;
            for (const std::string& part :
                 engine::AlternativeParts(engine::GetItem(reaction, k, ';'))) {
                const auto number = platform::TryParseWholeNumber(part, true);
                if (!number || !engine::IsTableNumber(*number)) {
                    lists.clear();  // the alternative fails when drawn: it never gave an answer
                    break;
                }
                lists.push_back(*number);
            }
            if (!lists.empty())
                alternatives_[static_cast<std::size_t>(g)].push_back(std::move(lists));
        }
    }
}

// The answer as the answers of the lists joined by single blanks: each blank of the answer may
// be the join after the first list's answer.
bool AnswerOrigins::Gives(std::string_view answer, const int* lists, std::size_t count) const {
    const engine::TextList& answers = knowledge_.Answers(lists[0]);
    for (const std::string& candidate : answers) {
        if (count == 1) {
            if (MatchesWithPlaceholders(answer, candidate))
                return true;
            continue;
        }
        for (std::size_t blank = answer.find(' '); blank != std::string_view::npos;
             blank = answer.find(' ', blank + 1)) {
            if (MatchesWithPlaceholders(answer.substr(0, blank), candidate) &&
                Gives(answer.substr(blank + 1), lists + 1, count - 1))
                return true;
        }
    }
    return false;
}

AnswerOrigin AnswerOrigins::Find(std::string_view answer) const {
    AnswerOrigin origin;
    for (int g = 1; g <= engine::kTableSize; ++g) {
        for (const Alternative& lists : alternatives_[static_cast<std::size_t>(g)]) {
            if (Gives(answer, lists.data(), lists.size())) {
                origin.topics.push_back(g);
                break;
            }
        }
    }
    const int repeat = kRepeatList;
    const int noMatch = kNoMatchList;
    origin.repeatList = Gives(answer, &repeat, 1);
    origin.noMatchList = Gives(answer, &noMatch, 1);
    return origin;
}

}  // namespace tools
