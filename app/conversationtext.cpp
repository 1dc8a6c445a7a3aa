// The texts and numbers the conversation handler derives from a received line.
#include "app/conversationtext.h"

#include <algorithm>
#include <limits>

namespace app {
namespace {

// The colour codes are split from the digits after them: "\x0314" would be read as one escape.
std::string Mirror(std::string_view arrow, std::string_view nick, std::string_view text) {
    std::string line;
    line.reserve(nick.size() + text.size() + 24);
    line +=
        "\x03"
        "14,0";
    line += arrow;
    line +=
        " \x03"
        "1\x02";
    line += nick;
    line +=
        "\x02\x03"
        "14: \x03"
        "12\x02";
    line += text;
    return line;
}

}  // namespace

std::string MessageText(std::string_view content) {
    const auto colon = content.find(':');
    return std::string(colon == std::string_view::npos ? content : content.substr(colon + 1));
}

std::string QueryMirror(std::string_view nick, std::string_view text) {
    return Mirror("<--", nick, text);
}

std::string AnswerMirror(std::string_view nick, std::string_view text) {
    return Mirror("-->", nick, text);
}

std::int32_t TypingDelay(std::int32_t charTime, std::size_t answerLength) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    // An answer is far shorter than 2^32 bytes; capping the length keeps the product in 64 bits.
    const auto length = static_cast<std::int64_t>(std::min<std::size_t>(answerLength, 1u << 31));
    const std::int64_t product = static_cast<std::int64_t>(charTime) * length;
    return static_cast<std::int32_t>(std::clamp(product, kMin, kMax));
}

std::string_view TargetWord(std::string_view content) {
    return content.substr(0, content.find(' '));
}

}  // namespace app
