// The conversation handler: every received line passes here before the client's own handling of
// it. Settings are read through the settings reader at the moment each step needs them, never
// kept, so a change saved in the options dialog counts from the next read, also for an answer
// that was waiting when it was saved.
#include "app/conversation.h"

#include <exception>
#include <utility>

#include "app/commandmasks.h"
#include "app/conversationtext.h"
#include "app/counttext.h"
#include "app/debuglog.h"
#include "app/joincommand.h"
#include "app/knowledgegaps.h"
#include "app/memolines.h"
#include "app/privatereply.h"
#include "app/userfiles.h"
#include "engine/delimitedlist.h"
#include "engine/matcher.h"
#include "platform/error.h"
#include "platform/localtime.h"
#include "profiles/profilefile.h"
#include "profiles/settingsreader.h"

namespace app {
namespace {

using profiles::Setting;

// A message to a channel is for everybody there, not for the robot: the target begins with one of
// the characters the server names for channels.
bool IsChannelTarget(const std::string& content, const std::string& channelPrefixes) {
    return !content.empty() && channelPrefixes.find(content[0]) != std::string::npos;
}

std::string NotSentLine(std::size_t count) {
    return "*** " + CountText(count, "answer", "answers") + " not sent";
}

// A client-to-client request (a version or time query, an action) begins with the marker byte.
// The client answers it on its own; it is no chat, so it gets no chat answer, changes no memory
// and leaves no trace in the user's files.
bool IsCtcpRequest(const std::string& message) {
    return !message.empty() && message[0] == '\x01';
}

std::string UnansweredLine(const std::string& nick, std::size_t count) {
    return "*** " + std::to_string(count) + (count == 1 ? " message" : " messages") + " from " +
           nick + " dropped: " + std::to_string(Conversation::kMaxWaitingAnswers) +
           " answers still wait";
}

constexpr std::uint32_t kMinute = 60000;

}  // namespace

Conversation::Conversation(AppState& state, ConversationHost& host,
                           const profiles::SettingsReader& settings, platform::TimerFactory timers,
                           const platform::FileCalls& files, platform::TickSource ticks)
    : state_(state),
      host_(host),
      settings_(settings),
      ticks_(ticks),
      queue_(timers, [this](const WaitingAnswer& due) { SendAnswer(due); }),
      ignored_(ticks),
      debugLogKiB_(Setting::DebugLogKiB),
      unanswered_(kMinute, timers, ticks,
                  [this](const std::string& nick, std::size_t count) {
                      host_.AppendMemoLine(UnansweredLine(nick, count));
                  }),
      writes_(files, [this](const std::string& path, const std::string& reason) {
          const std::string note = unwritable_.Note(path, reason);
          if (!note.empty())
              host_.AppendMemoLine(note);
      }) {}

void Conversation::HandleReceivedLine(irc::TIdIRCUser* AUser, const std::string& ACommand,
                                      const std::string& AContent, std::string_view APrefix) {
    try {
        TellReceivedLine(AUser, ACommand, AContent, APrefix);

        const std::string message = MessageText(AContent);
        if (ACommand == "PRIVMSG" && !IsChannelTarget(AContent, host_.ChannelPrefixes())) {
            // A copy: the user record may be gone by the time the answer goes out.
            const std::string nick = AUser != nullptr ? AUser->Nick : std::string();
            // A request gets the client's own reply and nothing else.
            if (!IsCtcpRequest(message)) {
                const bool answered = !ignored_.IgnoredNow(nick) && Admit(nick);
                if (observer_ != nullptr)
                    observer_->MessageReceived(nick, message, ignored_.IgnoredNow(nick));
                if (answered)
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

// The raw line to the debug log (and to the memo for an operator who asks for it), the line in
// words to the memo.
void Conversation::TellReceivedLine(const irc::TIdIRCUser* AUser, const std::string& ACommand,
                                    const std::string& AContent, std::string_view APrefix) {
    std::string prefix(APrefix);
    if (prefix.empty() && AUser != nullptr && !AUser->Nick.empty())
        prefix = AUser->Nick + "!" + AUser->Address;
    const bool debugLog = settings_.ReadSwitch(Setting::DebugMode);
    const bool showRaw = settings_.ReadSwitch(Setting::ShowRawLines);
    if (debugLog || showRaw) {
        const std::string raw = RawReceivedLine(prefix, ACommand, AContent);
        if (debugLog) {
            const auto limit = static_cast<std::uint32_t>(debugLogKiB_.Read(
                settings_,
                [this](const std::string& note) { host_.AppendMemoLine("*** " + note); }));
            if (AppendDebugLine(state_.BaseDir, StampedLine(platform::LocalLongTime(), raw), limit,
                                writes_))
                host_.AppendMemoLine(DebugLogRotatedLine(state_.BaseDir, limit));
        }
        if (showRaw)
            host_.AppendMemoLine("< " + raw);
    }
    irc::ParseLineInto(ACommand + " " + AContent, received_);
    received_.prefix = prefix;
    received_.nick = AUser != nullptr ? AUser->Nick : std::string();
    const std::string words = ReceivedLineInWords(received_, host_.ChannelPrefixes());
    if (!words.empty())
        host_.AppendMemoLine(words);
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
    guard_.Forget(nick);
    const std::size_t dropped = queue_.DropUser(nick) + host_.DropQueuedLines(nick);
    // Told even when nothing was waiting: the list shows the user as ignored from now on.
    if (observer_ != nullptr)
        observer_->AnswersDropped(nick);
    return dropped;
}

bool Conversation::StopIgnoring(const std::string& nick) {
    guard_.Forget(nick);
    return ignored_.StopIgnoring(nick);
}

bool Conversation::Admit(const std::string& nick) {
    const FloodLimits limits = limits_.Read(
        settings_, [this](const std::string& note) { host_.AppendMemoLine("*** " + note); });
    if (const auto verdict = guard_.MessageArrived(nick, ticks_(), limits)) {
        IgnoreUser(nick, verdict->durationMs, verdict->reason);
        host_.AppendMemoLine(verdict->memoLine);
        return false;
    }
    if (queue_.WaitingFor(nick) >= kMaxWaitingAnswers) {
        unanswered_.Count(nick);
        return false;
    }
    return true;
}

// Memory, reply and query line now; the answer waits for its typing delay.
void Conversation::AnswerPrivateMessage(const std::string& nick, const std::string& message) {
    // The trace is gathered only for someone who shows it, or to tell why a reply failed when
    // knowledge files are missing.
    engine::ReplyTrace trace;
    const bool traced = observer_ != nullptr || !state_.KnowledgeNotLoaded.empty();
    std::string answer;
    try {
        answer = ReplyWithMemory(state_.Knowledge, state_.UsedFlags, settings_, state_.BaseDir,
                                 nick, message, traced ? &trace : nullptr, writes_);
    } catch (const platform::Error&) {
        const std::string cause = ReplyGapCause(trace, state_.Knowledge, state_.KnowledgeNotLoaded);
        if (cause.empty())
            throw;
        throw platform::Error("No answer to " + nick + ": " + cause);
    }

    AppendUserLog(state_.BaseDir, nick, ConversationLogLine(nick, message), writes_);
    if (settings_.ReadSwitch(Setting::PasteQuerys)) {
        host_.SendPrivMsg(settings_.Read(Setting::CommandChannel), QueryMirror(nick, message),
                          nick);
    }

    const std::int32_t charTime = settings_.ReadWholeNumber(Setting::CharTime);
    const std::int32_t delay = TypingDelay(charTime, answer.size());
    if (observer_ != nullptr)
        observer_->AnswerChosen(nick, message, answer, trace, delay);
    queue_.Add(WaitingAnswer{nick, std::move(answer), delay});
    host_.AppendMemoLine(AnswerWaitingLine(nick, delay));
}

// The rest of the answer once its delay has passed: the answer line, the answer mirror, the
// answer. An answer whose connection is gone is not logged as said; neither are the ones still
// waiting behind it, whose connection is gone as well.
void Conversation::SendAnswer(const WaitingAnswer& due) {
    // One look at the profile for the answer's lines, as it is when the answer goes out.
    const profiles::HeldSettings held(settings_);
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
                              AnswerMirror(due.nick, due.answer), due.nick);
        }

        host_.SendPrivMsg(due.nick, due.answer, due.nick);
        host_.AppendMemoLine(AnswerSentLine(due.nick, due.answer));
        guard_.AnswerSent(due.nick, ticks_());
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
