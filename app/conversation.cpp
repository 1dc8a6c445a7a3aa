// The conversation handler: every received line passes here before the client's own handling of
// it. Settings are read through the settings reader at the moment each step needs them, never
// kept, so a change saved in the options dialog counts from the next read, also for an answer
// that was waiting when it was saved.
#include "app/conversation.h"

#include <exception>
#include <utility>

#include "app/commandmasks.h"
#include "app/conversationtext.h"
#include "app/joincommand.h"
#include "app/privatereply.h"
#include "app/userfiles.h"
#include "engine/delimitedlist.h"
#include "engine/matcher.h"
#include "profiles/profilefile.h"

namespace app {
namespace {

using profiles::Setting;

// A message to a channel is for everybody there, not for the robot: the target begins with one of
// the characters the server names for channels.
bool IsChannelTarget(const std::string& content, const std::string& channelPrefixes) {
    return !content.empty() && channelPrefixes.find(content[0]) != std::string::npos;
}

std::string NotSentLine(std::size_t count) {
    return "*** " + std::to_string(count) + " answers not sent";
}

}  // namespace

Conversation::Conversation(AppState& state, ConversationHost& host,
                           const profiles::SettingsReader& settings, platform::TimerFactory timers,
                           const platform::FileCalls& files, platform::TickSource ticks)
    : state_(state),
      host_(host),
      settings_(settings),
      queue_(std::move(timers), [this](const WaitingAnswer& due) { SendAnswer(due); }),
      ignored_(std::move(ticks)),
      writes_(files, [this](const std::string& path, const std::string& reason) {
          const std::string note = unwritable_.Note(path, reason);
          if (!note.empty())
              host_.AppendMemoLine(note);
      }) {}

void Conversation::HandleReceivedLine(irc::TIdIRCUser* AUser, const std::string& ACommand,
                                      const std::string& AContent) {
    try {
        if (settings_.ReadSwitch(Setting::DebugMode)) {
            AppendDebugLog(state_.BaseDir, AContent, writes_);
        }
        host_.AppendMemoLine(AContent);

        const std::string message = MessageText(AContent);
        if (ACommand == "PRIVMSG" && !IsChannelTarget(AContent, host_.ChannelPrefixes())) {
            // A copy: the user record may be gone by the time the answer goes out.
            const std::string nick = AUser != nullptr ? AUser->Nick : std::string();
            const bool ignored = ignored_.IgnoredNow(nick);
            if (observer_ != nullptr)
                observer_->MessageReceived(nick, message, ignored);
            if (!ignored) {
                AnswerPrivateMessage(nick, message);
            }
        } else {
            ObeyCommandChannel(AUser, AContent, message);
        }
    } catch (const std::exception& error) {
        // The line's handling ends here; the client goes on with its own handling and with the
        // next line.
        host_.AppendMemoLine(std::string("*** ") + error.what());
    }
}

std::size_t Conversation::DropWaitingAnswers() {
    const std::size_t dropped = queue_.Clear();
    if (dropped > 0) {
        host_.AppendMemoLine(NotSentLine(dropped));
        if (observer_ != nullptr)
            observer_->AllAnswersDropped();
    }
    return dropped;
}

std::size_t Conversation::IgnoreUser(const std::string& nick, std::uint32_t durationMs,
                                     IgnoreReason reason) {
    ignored_.Ignore(nick, durationMs, reason);
    const std::size_t dropped = queue_.DropUser(nick);
    if (dropped > 0 && observer_ != nullptr)
        observer_->AnswersDropped(nick);
    return dropped;
}

// Memory, reply and query line now; the answer waits for its typing delay.
void Conversation::AnswerPrivateMessage(const std::string& nick, const std::string& message) {
    // The trace is gathered only for someone who shows it.
    engine::ReplyTrace trace;
    std::string answer =
        ReplyWithMemory(state_.Knowledge, state_.UsedFlags, settings_, state_.BaseDir, nick,
                        message, observer_ != nullptr ? &trace : nullptr, writes_);

    AppendUserLog(state_.BaseDir, nick, ConversationLogLine(nick, message), writes_);
    if (settings_.ReadSwitch(Setting::PasteQuerys)) {
        host_.SendPrivMsg(settings_.Read(Setting::CommandChannel), QueryMirror(nick, message));
    }

    const std::int32_t charTime = settings_.ReadWholeNumber(Setting::CharTime);
    const std::int32_t delay = TypingDelay(charTime, answer.size());
    if (observer_ != nullptr)
        observer_->AnswerChosen(nick, message, answer, trace, delay);
    queue_.Add(WaitingAnswer{nick, std::move(answer), delay});
}

// The rest of the answer once its delay has passed: the answer line, the answer mirror, the
// answer. An answer whose connection is gone is not logged as said; neither are the ones still
// waiting behind it, whose connection is gone as well.
void Conversation::SendAnswer(const WaitingAnswer& due) {
    if (!host_.IsConnected()) {
        host_.AppendMemoLine(NotSentLine(1 + queue_.Clear()));
        if (observer_ != nullptr) {
            observer_->AnswerDone(due.nick, /*sent=*/false);
            observer_->AllAnswersDropped();
        }
        return;
    }
    try {
        // The robot's name is read now, after the delay, as is the time of the line.
        const std::string ownNick = settings_.Read(Setting::NickName);
        AppendUserLog(state_.BaseDir, due.nick, ConversationLogLine(ownNick, due.answer), writes_);
        if (settings_.ReadSwitch(Setting::PasteQuerys)) {
            host_.SendPrivMsg(settings_.Read(Setting::CommandChannel),
                              AnswerMirror(due.nick, due.answer));
        }

        host_.SendPrivMsg(due.nick, due.answer);
    } catch (const std::exception& error) {
        // This answer is lost; the user's next answer still comes after its own delay.
        host_.AppendMemoLine(std::string("*** ") + error.what());
        if (observer_ != nullptr)
            observer_->AnswerDone(due.nick, /*sent=*/false);
        return;
    }
    if (observer_ != nullptr)
        observer_->AnswerDone(due.nick, /*sent=*/true);
}

// "!join <channel> [<key>]" in a line addressed to the command channel. Only a line whose target
// is exactly the configured channel counts: a channel whose name merely begins with it, or any
// channel at all when the setting is empty, must not be able to send the robot elsewhere. Who may
// give it is the profile's CommandMasks; what it may name is decided by DecideJoin.
void Conversation::ObeyCommandChannel(const irc::TIdIRCUser* sender, const std::string& content,
                                      const std::string& message) {
    const std::string channel = settings_.Read(Setting::CommandChannel);
    if (channel.empty() || TargetWord(content) != channel) {
        return;
    }
    if (engine::LowerAscii(engine::GetItem(message, 1, ' ')) != "!join") {
        return;
    }
    const std::string from = sender != nullptr ? sender->Nick + "!" + sender->Address : "!";
    if (!MayCommand(settings_.Read(Setting::CommandMasks), from)) {
        host_.AppendMemoLine("*** !join from " + from + " ignored: not in CommandMasks");
        return;
    }
    const JoinDecision join = DecideJoin(engine::GetItem(message, 2, ' '),
                                         engine::GetItem(message, 3, ' '), host_.ChannelPrefixes());
    if (!join.refusal.empty()) {
        host_.AppendMemoLine("*** " + join.refusal);
        return;
    }
    for (const JoinTarget& target : join.targets) {
        host_.JoinChannel(target.channel, target.key);
    }
}

}  // namespace app
