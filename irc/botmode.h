// The server's mode that marks a client as a robot: its letter from the server's 005 lines
// ("BOT=B"), the line that sets it on ourselves once the greeting has ended, and whether the
// server has confirmed it by echoing the change. Lines in, decisions out; one per connection.
#pragma once

#include <string>
#include <string_view>

namespace irc {

class BotMode {
  public:
    // A new connection: the server has named nothing yet.
    void Reset() { *this = BotMode{}; }
    // One 005 token: "BOT=B" names the letter, "-BOT" takes it back.
    void OnSupportToken(std::string_view token);
    // The server's letter for the mode, or empty when it names none.
    const std::string& Letter() const { return letter_; }
    // The line that sets the mode on nick, or empty when the server names no such mode. Asked
    // once per connection: a second call gives nothing.
    std::string SetLine(std::string_view nick);
    // A change of our own modes ("+iB", "-B"): true when it changed whether the mode is on.
    bool OnOwnModes(std::string_view modes);
    // The server has confirmed the mode on us.
    bool Confirmed() const { return confirmed_; }

  private:
    std::string letter_;
    bool asked_ = false;
    bool confirmed_ = false;
};

}  // namespace irc
