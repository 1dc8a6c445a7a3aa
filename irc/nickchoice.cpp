// The order of the nicks tried while registering.
#include "irc/nickchoice.h"

#include <algorithm>

namespace irc {
namespace {

// The nick with suffix, the nick cut first so that the whole fits into length.
std::string WithSuffix(const std::string& nick, std::string_view suffix, std::size_t length) {
    const std::size_t keep = length > suffix.size() ? length - suffix.size() : 0;
    return nick.substr(0, keep) + std::string(suffix);
}

}  // namespace

NickChoice::NickChoice(const std::string& nick, const std::string& altNick,
                       std::size_t nickLength) {
    const std::size_t length = nickLength == 0 ? kDefaultNickLength : nickLength;
    // The alternative nick follows the nick even when both are the same: the operator asked for
    // exactly these two.
    tries_ = {nick, altNick};
    const auto add = [this](std::string candidate) {
        // A cut can make a later nick equal to an earlier one, which the server refused already.
        if (std::find(tries_.begin(), tries_.end(), candidate) == tries_.end())
            tries_.push_back(std::move(candidate));
    };
    add(WithSuffix(nick, "__", length));
    for (char digit = '1'; digit <= '9'; ++digit)
        add(WithSuffix(nick, std::string_view(&digit, 1), length));
}

std::optional<std::string> NickChoice::After(std::string_view refused) const {
    const auto at = std::find(tries_.begin(), tries_.end(), refused);
    if (at == tries_.end() || std::next(at) == tries_.end())
        return std::nullopt;
    return *std::next(at);
}

}  // namespace irc
