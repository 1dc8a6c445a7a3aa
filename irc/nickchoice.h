// The nicks a client tries while registering, one after another as the server refuses them: the
// nick, the alternative nick, the nick with two underscores, then the nick with a digit 1 to 9,
// each of the last ones cut to the longest nick the server takes. When the last is refused too,
// there is none left and the try is given up.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

// The longest nick a server takes when it has not said (NICKLEN in its 005).
inline constexpr std::size_t kDefaultNickLength = 9;

class NickChoice {
  public:
    // nickLength 0: the server has not said.
    NickChoice(const std::string& nick, const std::string& altNick, std::size_t nickLength);

    // The nick to ask for after the server refused `refused`; none when every nick has been
    // tried, or when `refused` is none of ours.
    std::optional<std::string> After(std::string_view refused) const;

  private:
    std::vector<std::string> tries_;  // in order, the nick first
};

}  // namespace irc
