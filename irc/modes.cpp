// Mode strings read from the left: "+" and "-" set the sign for the letters that follow. Letters
// with a parameter take the next one; an unknown letter takes none, so later parameters shift,
// and so does a minus "k" or "l" (their parameter is only read with plus).
#include "irc/modes.h"

#include "irc/idirc.h"
#include "irc/tablewatch.h"
#include "platform/wholenumber.h"

namespace irc {
namespace {

ChannelModes FlagOfLetter(char letter) {
    switch (letter) {
        case 'i':
            return chmInviteOnly;
        case 'm':
            return chmModerated;
        case 'n':
            return chmNoOutside;
        case 'p':
            return chmPrivate;
        case 's':
            return chmSecret;
        case 't':
            return chmTopicLocked;
        default:
            return 0;
    }
}

TIdIRCUserModes UserFlagOfLetter(char letter) {
    switch (letter) {
        case 'i':
            return umInvisible;
        case 'o':
            return umOperator;
        case 's':
            return umServerNotices;
        case 'w':
            return umWallops;
        default:
            return 0;
    }
}

// The user modes after a mode string; letters other than i, o, s and w change nothing.
TIdIRCUserModes UserModesAfter(TIdIRCUserModes modes, std::string_view modeString) {
    bool plus = true;
    for (const char letter : modeString) {
        if (letter == '+') {
            plus = true;
        } else if (letter == '-') {
            plus = false;
        } else if (const TIdIRCUserModes flag = UserFlagOfLetter(letter)) {
            modes = plus ? (modes | flag) : (modes & static_cast<TIdIRCUserModes>(~flag));
        }
    }
    return modes;
}

}  // namespace

void ApplyChannelModes(TIdIRC& client, const ParsedLine& line, std::string_view channelName,
                       std::string_view modeString, int firstParam) {
    TIdIRCChannel* channel = client.Channels.Find(channelName);
    if (channel == nullptr)
        return;
    TIdIRCUser* setter = client.Users.Find(line.nick);
    // A handler that empties the tables (a new connection) leaves nothing to apply the rest to.
    const TableWatch watch(client.Users);

    int next = firstParam;
    auto take = [&]() -> const std::string& { return line.Param(next++); };

    ChannelModes modes = channel->Modes;
    bool plus = true;
    for (const char letter : modeString) {
        switch (letter) {
            case '+':
                plus = true;
                break;
            case '-':
                plus = false;
                break;
            case 'b': {
                const std::string& mask = take();
                CallWhenBound(plus ? client.Events.OnBan : client.Events.OnUnban, client, setter,
                              channel, mask);
                if (!watch.TablesKept())
                    return;
                break;
            }
            case 'o':
            case 'v': {
                TIdIRCUser* target = client.Users.Find(take());
                const bool op = letter == 'o';
                const auto& event = op ? (plus ? client.Events.OnOp : client.Events.OnDeop)
                                       : (plus ? client.Events.OnVoice : client.Events.OnDevoice);
                CallWhenBound(event, client, setter, channel, target);
                if (!watch.TablesKept())
                    return;
                if (op) {
                    plus ? channel->GiveOp(target) : channel->TakeOp(target);
                } else {
                    plus ? channel->GiveVoice(target) : channel->TakeVoice(target);
                }
                break;
            }
            case 'k':
                if (plus) {
                    modes |= chmKey;
                    channel->SetKey(take());
                } else {
                    modes &= static_cast<ChannelModes>(~chmKey);
                    channel->SetKey({});
                }
                break;
            case 'l':
                if (plus) {
                    modes |= chmLimit;
                    channel->SetLimit(platform::TryParseWholeNumber(take()).value_or(0));
                } else {
                    modes &= static_cast<ChannelModes>(~chmLimit);
                    channel->SetLimit(0);
                }
                break;
            default:
                if (const ChannelModes flag = FlagOfLetter(letter)) {
                    modes = plus ? (modes | flag) : (modes & static_cast<ChannelModes>(~flag));
                }
                break;
        }
    }
    if (modes != channel->Modes)
        channel->SetModes(modes);
}

bool TIdIRC::ApplyUserModes(std::string_view modeString) {
    const TIdIRCUserModes modes = UserModesAfter(userMode_, modeString);
    if (modes == userMode_)
        return false;
    // Stored directly: the published setter refuses changes while connected, and this is the
    // server telling us what our modes now are.
    userMode_ = modes;
    return true;
}

}  // namespace irc
