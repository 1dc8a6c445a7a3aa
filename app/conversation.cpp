// The conversation handler: every received line passes here before the client's own handling of
// it. Settings are read from the profile at the moment each step needs them, never kept, so a
// change saved in the options dialog counts from the next read.
#include "app/conversation.h"

#include <exception>

#include "app/conversationtext.h"
#include "app/privatereply.h"
#include "app/userfiles.h"
#include "engine/delimitedlist.h"
#include "engine/matcher.h"
#include "profiles/profilefile.h"

namespace app {
namespace {

using profiles::Setting;

// Memory, reply, log, typing delay, mirrors and the answer itself. The log is held open across
// the typing delay and closed before the answer goes out, also when a step fails.
void AnswerPrivateMessage(AppState& state, ConversationHost& host, const profiles::Profile& profile,
                          const std::string& nick, const std::string& message) {
    const std::string answer =
        ReplyWithMemory(state.Knowledge, state.UsedFlags, profile, state.BaseDir, nick, message);

    platform::TextWriter log = OpenUserLog(state.BaseDir, nick);
    log.WriteLine(ConversationLogLine(nick, message));
    if (profile.ReadSwitch(Setting::PasteQuerys)) {
        host.Client().SendPrivMsg(profile.Read(Setting::CommandChannel),
                                  QueryMirror(nick, message));
    }

    const std::int32_t charTime = profile.ReadWholeNumber(Setting::CharTime);
    host.WaitWithMessages(TypingDelay(charTime, answer.size()));

    // The robot's name is read now, after the delay, as is the time of the line.
    const std::string ownNick = profile.Read(Setting::NickName);
    log.WriteLine(ConversationLogLine(ownNick, answer));
    if (profile.ReadSwitch(Setting::PasteQuerys)) {
        host.Client().SendPrivMsg(profile.Read(Setting::CommandChannel),
                                  AnswerMirror(nick, answer));
    }
    log.Close();

    host.Client().SendPrivMsg(nick, answer);
}

// "!join <channel> [<key>]" in a line addressed to the command channel. Only a line whose target
// is exactly the configured channel counts: a channel whose name merely begins with it, or any
// channel at all when the setting is empty, must not be able to send the robot elsewhere.
void ObeyCommandChannel(const profiles::Profile& profile, ConversationHost& host,
                        const std::string& content, const std::string& message) {
    const std::string channel = profile.Read(Setting::CommandChannel);
    if (channel.empty() || TargetWord(content) != channel) {
        return;
    }
    if (engine::LowerAscii(engine::GetItem(message, 1, ' ')) != "!join") {
        return;
    }
    host.Client().JoinChannel(engine::GetItem(message, 2, ' '), engine::GetItem(message, 3, ' '));
}

}  // namespace

void HandleReceivedLine(AppState& state, ConversationHost& host, irc::TIdIRCUser* AUser,
                        const std::string& ACommand, const std::string& AContent) {
    try {
        const profiles::Profile profile(state.BaseDir, state.CurrentProfile);

        if (profile.ReadSwitch(Setting::DebugMode)) {
            AppendDebugLog(state.BaseDir, AContent);
        }
        host.AppendMemoLine(AContent);

        const std::string message = MessageText(AContent);
        if (ACommand == "PRIVMSG" && (AContent.empty() || AContent[0] != '#')) {
            // A copy: the user record may go away while the typing delay lets the window work.
            const std::string nick = AUser != nullptr ? AUser->Nick : std::string();
            AnswerPrivateMessage(state, host, profile, nick, message);
        } else {
            ObeyCommandChannel(profile, host, AContent, message);
        }
    } catch (const std::exception& error) {
        // The line's handling ends here; the client goes on with its own handling and with the
        // next line.
        host.AppendMemoLine(std::string("*** ") + error.what());
    }
}

}  // namespace app
