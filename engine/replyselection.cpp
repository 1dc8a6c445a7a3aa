// Reply selection.
#include "engine/replyselection.h"

#include "engine/delimitedlist.h"
#include "engine/placeholders.h"
#include "platform/error.h"
#include "platform/textfile.h"
#include "platform/wholenumber.h"

namespace engine {

namespace {

constexpr int kNoMatchList = 1;
constexpr int kRepeatList = 2;

// An answer-list number from a reaction; leading blanks are allowed there.
int ReadListNumber(const std::string& text) {
    const std::int32_t number = platform::ParseWholeNumber(text, true);
    // The loader refuses such numbers; this guards tables filled by other means.
    if (number < 1 || number > kTableSize)
        throw platform::NotANumberFrom1To100(text);
    return number;
}

std::string DrawAnswer(ReplyContext& context, int list) {
    const TextList& answers = context.knowledge.Answers(list);
    const int count = static_cast<int>(answers.size());
    const int index = context.random.DrawIndex(count);
    if (index < 0 || index >= count)
        throw platform::ListIndexOutOfBounds(index);
    return answers[static_cast<std::size_t>(index)];
}

std::string AnswerFromReaction(ReplyContext& context, const std::string& reaction) {
    const std::string alternative =
        GetItem(reaction, context.random.DrawIndex(CountItems(reaction, ';')) + 1, ';');
    if (alternative.find('+') == std::string::npos)
        return DrawAnswer(context, ReadListNumber(alternative));

    std::string answer;
    const int parts = CountItems(alternative, '+');
    for (int p = 1; p <= parts; ++p) {
        const std::string drawn = DrawAnswer(context, ReadListNumber(GetItem(alternative, p, '+')));
        if (!answer.empty())
            answer.push_back(' ');
        answer += drawn;
    }
    return answer;
}

// Keeps the candidates not reacted to yet, in order and with their repetitions; when every one
// was reacted to, keeps only the first.
void DropReactedTopics(std::vector<int>& candidates, const UsedFlags& flags) {
    for (std::size_t i = candidates.size(); i-- > 0;) {
        if (candidates.size() == 1)
            break;
        if (flags[candidates[i]])
            candidates.erase(candidates.begin() + static_cast<long>(i));
    }
}

}  // namespace

std::string ChooseReply(const std::string& message, ReplyContext& context) {
    context.random.Seed();
    std::vector<int> candidates = context.knowledge.Patterns().MatchingGroups(message);

    std::string answer;
    if (candidates.empty()) {
        // Drawn before logging: an empty list 1 fails without a log entry.
        answer = DrawAnswer(context, kNoMatchList);
        if (context.profile.ReadSwitch(profiles::Setting::SaveUnknownReply))
            platform::AppendLine(context.baseDir + "UnknownReply.log", message);
    } else {
        DropReactedTopics(candidates, context.flags);
        const int count = static_cast<int>(candidates.size());
        const int pick = context.random.DrawIndex(count);
        if (pick < 0 || pick >= count)
            throw platform::ListIndexOutOfBounds(pick);
        const int group = candidates[static_cast<std::size_t>(pick)];
        if (context.flags[group]) {
            answer = DrawAnswer(context, kRepeatList);
        } else {
            context.flags[group] = true;
            answer = AnswerFromReaction(context, context.knowledge.Reaction(group));
        }
    }
    return FillPlaceholders(std::move(answer), context.profile);
}

}  // namespace engine
