// Reply selection.
#include "engine/replyselection.h"

#include <algorithm>
#include <functional>

#include "engine/capturematch.h"
#include "engine/delimitedlist.h"
#include "engine/knowledgeline.h"
#include "engine/knowledgerules.h"
#include "engine/reactionconditions.h"
#include "platform/error.h"
#include "platform/wholenumber.h"

namespace engine {

namespace {

constexpr int kNoMatchList = 1;
constexpr int kRepeatList = 2;

// An answer-list number from a reaction; leading blanks are allowed there.
int ReadListNumber(const std::string& text) {
    const std::int32_t number = platform::ParseWholeNumber(text, true);
    // The loader refuses such numbers; this guards tables filled by other means.
    if (!IsTableNumber(number))
        throw platform::NotANumberFrom1To1000(text);
    return number;
}

// The answers of a list that the user's facts can fill, by position; empty when all can, which
// a list without user placeholders always does.
std::vector<int> FillableOnly(const TextList& answers, const UserFacts& facts) {
    const auto fillable = [&](const std::string& answer) { return CanFill(answer, facts); };
    std::vector<int> positions;
    if (std::all_of(answers.begin(), answers.end(), fillable))
        return positions;
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (fillable(answers[i]))
            positions.push_back(static_cast<int>(i));
    return positions;
}

std::string DrawAnswer(const KnowledgeBase& knowledge, platform::RandomSource& random,
                       ReplyTrace* trace, const UserFacts& facts, int list) {
    if (trace != nullptr)
        trace->lists.push_back(list);
    const TextList& answers = knowledge.Answers(list);
    const std::vector<int> fillable = FillableOnly(answers, facts);
    if (!fillable.empty()) {
        const int pick = random.DrawIndex(static_cast<int>(fillable.size()));
        if (pick < 0 || pick >= static_cast<int>(fillable.size()))
            throw platform::ListIndexOutOfBounds(pick);
        return answers[static_cast<std::size_t>(fillable[static_cast<std::size_t>(pick)])];
    }
    const int count = static_cast<int>(answers.size());
    const int index = random.DrawIndex(count);
    if (index < 0 || index >= count)
        throw platform::ListIndexOutOfBounds(index);
    return answers[static_cast<std::size_t>(index)];
}

std::string AnswerFromReaction(const KnowledgeBase& knowledge, platform::RandomSource& random,
                               ReplyTrace* trace, const UserFacts& facts,
                               const std::string& reaction) {
    const DrawnAlternative alternative =
        DrawAlternative(reaction, random, [&](std::string_view fact) { return facts.Knows(fact); });
    if (trace != nullptr)
        trace->alternative = alternative.written;
    // Each part's number is read just before its draw, so a bad part fails after the draws of
    // the parts before it.
    std::string answer;
    for (const std::string& part : AlternativeParts(alternative.lists)) {
        const std::string drawn = DrawAnswer(knowledge, random, trace, facts, ReadListNumber(part));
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

// The trace names patterns as their author wrote them.
void TraceMatches(const KnowledgeBase& knowledge, const PatternMatches& matches,
                  ReplyTrace& trace) {
    const auto text = [&](const PatternRef& ref) {
        return knowledge.Keywords(ref.group)[static_cast<std::size_t>(ref.index)];
    };
    trace.candidatePatterns.clear();
    for (const PatternRef& ref : matches.candidates)
        trace.candidatePatterns.push_back(text(ref));
    trace.shadowed.clear();
    for (const PatternRef& ref : matches.shadowed)
        trace.shadowed.push_back(text(ref));
}

// DrawReply with the rule asked for only when it makes a difference, that is when a pattern is
// shadowed, and the typo repair only when a typo would be mended: most messages then cost no
// setting read.
DrawnReply DrawWithRule(const std::string& message, const KnowledgeBase& knowledge,
                        UsedFlags& flags, platform::RandomSource& random, ReplyTrace* trace,
                        const std::function<PatternRule()>& rule,
                        const std::function<bool()>& repairTypos,
                        const std::function<std::string()>& dictionaries, UserFacts* userFacts) {
    random.Seed();
    MessageReading reading = knowledge.Read(message, repairTypos, dictionaries);
    CaptureMatches found = MatchWithCaptures(knowledge, message, reading.text);
    PatternMatches& matches = found.matches;
    if (!matches.shadowed.empty() && rule() == PatternRule::EveryMatch)
        matches.KeepShadowed();
    // Told facts are kept whichever topic answers, and before it answers.
    UserFacts noFacts;
    UserFacts& facts = userFacts != nullptr ? *userFacts : noFacts;
    for (const CapturedFact& captured : found.OfCandidates()) {
        if (userFacts != nullptr && userFacts->Set(captured.fact, captured.value) &&
            trace != nullptr)
            trace->remembered.emplace_back(captured.fact, *userFacts->Find(captured.fact));
    }
    std::vector<int> candidates = matches.Groups();
    if (trace != nullptr) {
        trace->reading = std::move(reading);
        trace->candidates = candidates;
        TraceMatches(knowledge, matches, *trace);
    }
    if (candidates.empty())
        return {DrawAnswer(knowledge, random, trace, facts, kNoMatchList), false};

    DropReactedTopics(candidates, flags);
    if (trace != nullptr)
        trace->kept = candidates;
    const int count = static_cast<int>(candidates.size());
    const int pick = random.DrawIndex(count);
    if (pick < 0 || pick >= count)
        throw platform::ListIndexOutOfBounds(pick);
    const int group = candidates[static_cast<std::size_t>(pick)];
    if (trace != nullptr) {
        trace->group = group;
        trace->repeated = flags[group];
    }
    if (flags[group])
        return {DrawAnswer(knowledge, random, trace, facts, kRepeatList), true};
    // Set before drawing: a topic whose answer fails still counts as reacted to.
    flags[group] = true;
    return {AnswerFromReaction(knowledge, random, trace, facts, knowledge.Reaction(group)), true};
}

}  // namespace

DrawnReply DrawReply(const std::string& message, const KnowledgeBase& knowledge, UsedFlags& flags,
                     platform::RandomSource& random, ReplyTrace* trace, PatternRule rule,
                     bool repairTypos) {
    return DrawWithRule(
        message, knowledge, flags, random, trace, [rule] { return rule; },
        [repairTypos] { return repairTypos; }, {}, nullptr);
}

DrawnReply DrawReply(const std::string& message, ReplyContext& context) {
    const auto rule = [&] {
        return context.persona.SpecificPatternsWin() ? PatternRule::SpecificPatternsWin
                                                     : PatternRule::EveryMatch;
    };
    return DrawWithRule(
        message, context.knowledge, context.flags, context.random, context.trace, rule,
        [&] { return context.persona.RepairTypos(); },
        [&] { return context.persona.Dictionaries(); }, context.facts);
}

}  // namespace engine
