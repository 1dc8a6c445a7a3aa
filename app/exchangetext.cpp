// The lines of the conversation view.
#include "app/exchangetext.h"

namespace app {
namespace {

// Turns a user's conversation into display lines: the told facts first, then the entries in their
// stored order, each answer followed by its trace. AnswerState words how far an answer has got.
std::string AnswerState(const ExchangeLine& line) {
    switch (line.state) {
        case ExchangeLine::State::Waiting:
            return "waiting until " + line.dueTime;
        case ExchangeLine::State::NotSent:
            return "not sent";
        // Ignored is worded for messages in ExchangeText; on an answer it would read as sent, like
        // Done.
        case ExchangeLine::State::Done:
        case ExchangeLine::State::Ignored:
            break;
    }
    return "sent at " + line.dueTime;
}

}  // namespace

std::vector<std::string> ExchangeText(const UserConversation& user) {
    std::vector<std::string> text;
    // Without facts there is no "Told" line, so a user with no entries either gives an empty
    // result.
    if (!user.facts.empty()) {
        std::string told = "Told: ";
        for (std::size_t i = 0; i < user.facts.size(); ++i)
            told += (i > 0 ? ", " : "") + user.facts[i].first + " = " + user.facts[i].second;
        text.push_back(std::move(told));
    }
    for (const ExchangeLine& line : user.lines) {
        const std::string stamp = "[" + line.time + "] ";
        if (line.kind == ExchangeLine::Kind::Message) {
            text.push_back(
                stamp + "<" + user.nick + "> " + line.text +
                (line.state == ExchangeLine::State::Ignored ? "  (ignored: not answered)" : ""));
            // A message ends here: topic, answer state and trace are shown for answers only.
            continue;
        }
        // Topic 0 means that the answer has no topic.
        const std::string topic =
            line.topic != 0 ? "topic " + std::to_string(line.topic) : std::string("no topic");
        text.push_back(stamp + "answer, " + topic + ", " + AnswerState(line) + ": " + line.text);
        for (const std::string& trace : line.trace)
            text.push_back("    " + trace);
    }
    return text;
}

}  // namespace app
