// What the operator does to one user from the main window: forget the topics the robot talked
// about with them, ignore them for an hour or listen again, and find their conversation log. Each
// action tells the operator in one memo line what it did.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/appstate.h"
#include "app/conversation.h"
#include "platform/filecalls.h"

namespace app {

class UserActions {
  public:
    using Memo = std::function<void(const std::string& line)>;  // Windows-1252 bytes

    static constexpr std::uint32_t kIgnoreMs = 60 * 60 * 1000;

    // state and conversation must outlive the actions.
    UserActions(AppState& state, Conversation& conversation, Memo memo);

    // Clears the user's memory file and facts file: every topic counts as new again and the
    // robot knows nothing the user told. A file that cannot be written is told in the memo line
    // instead.
    void ForgetTopics(const std::string& nick);
    // The user's messages are not answered for an hour; answers still waiting are dropped. The
    // operator's ignores are kept in the profile folder, so that they outlast a restart.
    void IgnoreForAnHour(const std::string& nick);
    void StopIgnoring(const std::string& nick);
    // Ignores again whom the operator ignored before a restart, for the rest of their time, with
    // a memo line each (going online with the loaded profile).
    void RestoreIgnored();
    // The user's conversation log when there is one; empty, with a memo line, when there is none
    // yet.
    std::string LogToOpen(const std::string& nick,
                          const platform::FileCalls& calls = platform::SystemFileCalls());
    // Tells how opening the log went: opened, or no program could be found for it (the memo
    // then shows the path to copy).
    void LogOpened(const std::string& nick, const std::string& path, bool opened);

  private:
    // Writes the operator's running ignores to the profile folder; a failure is a memo line.
    void KeepIgnored();

    AppState& state_;
    Conversation& conversation_;
    Memo memo_;
};

}  // namespace app
