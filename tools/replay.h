// Replaying real conversations against an edited knowledge base: every message of every user log
// in a robot's base folder is answered again, with a fresh memory per user, and the topic that
// answers now is set against the topic that answered then, which the logged answer tells.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/knowledgebase.h"
#include "profiles/settingsreader.h"
#include "tools/answerorigin.h"

namespace tools {

// One message of a user log with the answer logged for it.
struct LoggedMessage {
    int line = 0;  // the message's line in the log, from 1
    std::string text;
    std::optional<std::string> answer;  // none when no answer was logged for it
};

// The user's messages in a conversation log, oldest first. A line "[time] <nick> text" with the
// user's nick is a message; one with another nick is the robot's answer. The robot answers each
// user's messages in their order, so an answer belongs to the oldest message still waiting for
// one. Lines of any other form are passed over.
std::vector<LoggedMessage> ReadConversation(const std::vector<std::string>& lines,
                                            std::string_view nick);

enum class ReplayOutcome {
    Unchanged,
    TopicChanged,
    NewlyUnderstood,
    NoLongerUnderstood,
    NotCompared,  // no answer was logged, or no list of the base holds it
};

struct ReplayedMessage {
    LoggedMessage logged;
    AnswerOrigin then;
    int now = 0;               // the topic picked now; 0 when no pattern matches
    bool nowRepeated = false;  // the topic was talked about before, so list 2 answers
    ReplayOutcome outcome = ReplayOutcome::Unchanged;
};

// Answers the messages again in order, with one memory that starts empty, as the robot would:
// its reply code and the profile's settings. Where the topic that answered then is still a
// candidate, the replay picks it, so the memory follows the real conversation.
std::vector<ReplayedMessage> ReplayConversation(const std::vector<LoggedMessage>& messages,
                                                const engine::KnowledgeBase& knowledge,
                                                const AnswerOrigins& origins,
                                                const profiles::SettingsReader& settings);

struct ReplayOptions {
    std::string baseDir;        // the robot's base folder with the user folders
    std::string knowledgeDir;   // the edited knowledge base; "" the current folder
    std::string profilePath;    // the settings (the pattern rule); "" every default
    bool failOnChange = false;  // exit status 1 when any message changed
};

// Replays every user log of the base folder (the users in the order of their folder names) and
// prints the changed messages by kind, then a summary. Returns 0; 1 when failOnChange is set and
// something changed; 2 when the base folder is not a folder.
int RunReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tools
