// The conversation handler: what the robot does with every received line (debug log, memo line,
// an answer to a private message, "!join" from the command channel). The answer to a private
// message is chosen, remembered and logged as a query when the message arrives; it then waits
// for its typing delay in the answer queue while every other line goes on being handled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/answerqueue.h"
#include "app/appstate.h"
#include "app/countsetting.h"
#include "app/filewrites.h"
#include "app/floodguard.h"
#include "app/ignorelist.h"
#include "app/protectionsetting.h"
#include "engine/replyselection.h"
#include "irc/notethrottle.h"
#include "irc/parsedline.h"
#include "irc/users.h"
#include "platform/tickcount.h"
#include "platform/timer.h"

namespace profiles {
class SettingsReader;
}  // namespace profiles

namespace app {

// What the handler does outside its files: shows lines to the operator and talks to the server.
class ConversationHost {
  public:
    virtual ~ConversationHost() = default;
    virtual void AppendMemoLine(const std::string& line) = 0;  // Windows-1252 bytes
    // False once the connection is gone: an answer that comes due then is not sent.
    virtual bool IsConnected() const = 0;
    // lane names the conversation the lines belong to (the user's nick): the outgoing queue
    // takes turns between conversations, so that one user cannot keep the others waiting.
    virtual void SendPrivMsg(const std::string& target, const std::string& text,
                             const std::string& lane) = 0;
    // Drops the lines of a conversation that still wait to be sent; returns how many.
    virtual std::size_t DropQueuedLines(const std::string& /*lane*/) { return 0; }
    virtual void JoinChannel(const std::string& channel, const std::string& key) = 0;
    // The characters that begin a channel name on the server (its CHANTYPES).
    virtual std::string ChannelPrefixes() const = 0;
};

// Who follows each user's exchange as it happens (the main window's conversations list). Called on
// the handler's thread, after the handler's own step; an observer must not raise.
class ConversationObserver {
  public:
    virtual ~ConversationObserver() = default;
    // A private message from nick; ignored: it is neither answered, logged nor remembered.
    virtual void MessageReceived(const std::string& nick, const std::string& message,
                                 bool ignored) = 0;
    // The answer chosen for nick's last message, how it came about, and its typing delay.
    virtual void AnswerChosen(const std::string& nick, const std::string& message,
                              const std::string& answer, const engine::ReplyTrace& trace,
                              std::int32_t delayMs) = 0;
    // nick's oldest waiting answer went out (sent) or was given up.
    virtual void AnswerDone(const std::string& nick, bool sent) = 0;
    // Every answer still waiting for nick (in any letter case) was dropped.
    virtual void AnswersDropped(const std::string& nick) = 0;
    // Every answer still waiting, for anybody, was dropped.
    virtual void AllAnswersDropped() = 0;
};

class Conversation {
  public:
    // At most so many answers wait for their typing delay per user; a message beyond that is
    // not answered.
    static constexpr std::size_t kMaxWaitingAnswers = 3;

    // Every setting is read through settings at the moment a step needs it; settings (and
    // files) must outlive the handler. The logs and the users' memory are written through files.
    Conversation(AppState& state, ConversationHost& host, const profiles::SettingsReader& settings,
                 platform::TimerFactory timers = platform::MakeEventLoopTimer,
                 const platform::FileCalls& files = platform::SystemFileCalls(),
                 platform::TickSource ticks = platform::SystemTickCount);

    // Handles one received line. Errors of its own steps end the handling of this line only:
    // they are shown as one memo line ("*** " + text) and never leave the function. A file that
    // cannot be written ends nothing: the answer still goes out, and the memo tells once per
    // file ("*** Cannot write PATH: REASON (answers go on)").
    // APrefix is the line's sender as received (nick!user@host, or a server's name); when it is
    // not given, AUser's nick and address stand for it.
    void HandleReceivedLine(irc::TIdIRCUser* AUser, const std::string& ACommand,
                            const std::string& AContent, std::string_view APrefix = {});

    // Forgets the answers still waiting for their delay (going offline, closing, a lost
    // connection): they are neither sent nor logged as said, and the operator gets one memo
    // line "*** N answers not sent" when there were any. Returns N.
    std::size_t DropWaitingAnswers();
    std::size_t WaitingAnswers() const { return queue_.Size(); }

    // Stops listening to a user for durationMs: the answers to them that still wait for their
    // delay and the lines for them still waiting to be sent are dropped (returns how many of
    // both), and their private messages are neither answered, logged nor remembered until the
    // time has run out or StopIgnoring.
    std::size_t IgnoreUser(const std::string& nick, std::uint32_t durationMs, IgnoreReason reason);
    bool StopIgnoring(const std::string& nick);
    const IgnoreList& Ignored() const { return ignored_; }

    // The one who follows the exchanges, or none; it must outlive the handler or be unset.
    void SetObserver(ConversationObserver* observer) { observer_ = observer; }

  private:
    // Whether a chat message from nick is answered: not when it makes nick a flooder or a robot
    // (nick is ignored from now on) or when too many answers to nick wait already.
    bool Admit(const std::string& nick);
    void TellReceivedLine(const irc::TIdIRCUser* AUser, const std::string& ACommand,
                          const std::string& AContent, std::string_view APrefix);
    void AnswerPrivateMessage(const std::string& nick, const std::string& message);
    void ObeyCommandChannel(const irc::TIdIRCUser* sender, const std::string& content,
                            const std::string& message);
    void SendAnswer(const WaitingAnswer& due);

    AppState& state_;
    ConversationHost& host_;
    const profiles::SettingsReader& settings_;
    platform::TickSource ticks_;
    AnswerQueue queue_;
    IgnoreList ignored_;
    FloodGuard guard_;
    ProtectionSetting limits_;
    CountSetting debugLogKiB_;
    // The received line in its parts, kept so that its strings keep their room from line to line.
    irc::ParsedLine received_;
    // Messages not answered because answers wait, told once a minute per user.
    irc::ThrottledNotes unanswered_;
    UnwritableFiles unwritable_;
    FileWrites writes_;
    ConversationObserver* observer_ = nullptr;
};

}  // namespace app
