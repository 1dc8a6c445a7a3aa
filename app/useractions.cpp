// The operator's actions on one user.
#include "app/useractions.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "app/factsfile.h"
#include "app/userfiles.h"
#include "engine/usedflags.h"

namespace app {

UserActions::UserActions(AppState& state, Conversation& conversation, Memo memo)
    : state_(state), conversation_(conversation), memo_(std::move(memo)) {}

void UserActions::ForgetTopics(const std::string& nick) {
    try {
        // The folder may not be there yet: loading makes it, as it does for a first message.
        engine::UsedFlags flags;
        LoadUserMemory(state_.BaseDir, nick, flags);
        SaveUserMemory(state_.BaseDir, nick, engine::UsedFlags{});
        SaveUserFacts(state_.BaseDir, nick, engine::UserFacts{});
    } catch (const std::exception& error) {
        memo_("*** Could not forget the topics and facts of " + nick + ": " + error.what());
        return;
    }
    memo_("*** Forgot the topics and facts of " + nick);
}

void UserActions::IgnoreForAnHour(const std::string& nick) {
    const std::size_t dropped = conversation_.IgnoreUser(nick, kIgnoreMs, IgnoreReason::Operator);
    memo_("*** Ignoring " + nick + " for 1 hour" +
          (dropped > 0 ? " (" + std::to_string(dropped) + " answers not sent)" : std::string()));
}

void UserActions::StopIgnoring(const std::string& nick) {
    if (conversation_.StopIgnoring(nick))
        memo_("*** Listening to " + nick + " again");
    else
        memo_("*** " + nick + " was not ignored");
}

std::string UserActions::LogToOpen(const std::string& nick) {
    const std::string path = UserLogPath(state_.BaseDir, nick);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        memo_("*** No log of " + nick + " yet (" + path + ")");
        return {};
    }
    memo_("*** Opening the log of " + nick + ": " + path);
    return path;
}

}  // namespace app
