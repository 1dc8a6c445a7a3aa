// What the operator does to one user from the main window: forget the topics the robot talked
// about with them, ignore them for an hour or listen again, and find their conversation log. Each
// action tells the operator in one memo line what it did.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/appstate.h"
#include "app/conversation.h"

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
    // The user's messages are not answered for an hour; answers still waiting are dropped.
    void IgnoreForAnHour(const std::string& nick);
    void StopIgnoring(const std::string& nick);
    // The user's conversation log when there is one, with a memo line either way; empty when
    // there is none yet.
    std::string LogToOpen(const std::string& nick);

  private:
    AppState& state_;
    Conversation& conversation_;
    Memo memo_;
};

}  // namespace app
