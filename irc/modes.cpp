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

}  // namespace

void ApplyChannelModes(TIdIRC& client, std::string_view channelName, std::string_view modeString,
                       int firstParamSlot) {
    TIdIRCChannel* channel = client.Channels.Find(channelName);
    if (channel == nullptr)
        return;
    TIdIRCUser* setter = client.Users.Find(client.SenderNick);
    // A handler that empties the tables (a new connection) leaves nothing to apply the rest to.
    const TableWatch watch(client.Users);

    int slot = firstParamSlot;
    static const std::string kNone;
    auto take = [&]() -> const std::string& {
        const std::string& param = slot < TokenSlots ? client.Tokens[slot] : kNone;
        ++slot;
        return param;
    };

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

bool ApplyUserModes(TIdIRC& client, std::string_view modeString) {
    TIdIRCUserModes modes = client.userMode_;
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
    if (modes == client.userMode_)
        return false;
    // Stored directly: the published setter refuses changes while connected, and this is the
    // server telling us what our modes now are.
    client.userMode_ = modes;
    return true;
}

}  // namespace irc
