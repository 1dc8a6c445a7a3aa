// The bot mode's letter and its confirmation.
#include "irc/botmode.h"

namespace irc {

void BotMode::OnSupportToken(std::string_view token) {
    constexpr std::string_view kToken = "BOT=";
    if (token == "-BOT") {
        letter_.clear();
    } else if (token.starts_with(kToken) && token.size() == kToken.size() + 1) {
        // One letter, and one that can stand in a mode string.
        const char letter = token.back();
        if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))
            letter_.assign(1, letter);
    }
}

std::string BotMode::SetLine(std::string_view nick) {
    if (letter_.empty() || asked_ || nick.empty())
        return {};
    asked_ = true;
    return "MODE " + std::string(nick) + " +" + letter_;
}

bool BotMode::OnOwnModes(std::string_view modes) {
    if (letter_.empty())
        return false;
    bool on = confirmed_;
    bool adding = true;
    for (const char c : modes) {
        if (c == '+')
            adding = true;
        else if (c == '-')
            adding = false;
        else if (c == ' ')
            break;  // parameters of other modes follow
        else if (c == letter_.front())
            on = adding;
    }
    const bool changed = on != confirmed_;
    confirmed_ = on;
    return changed;
}

}  // namespace irc
