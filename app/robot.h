// The robot's core, apart from any window: it owns the IRC client, hands every received line to
// the conversation handler, goes online with the loaded profile's settings, goes offline, sends
// raw lines, joins the command channel at the end of the greeting and runs the close request. A
// front end (the main window, the console of an unattended robot) shows what the core reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/appstate.h"
#include "app/connectionstatus.h"
#include "app/conversation.h"
#include "app/conversationlist.h"
#include "app/networkmanners.h"
#include "app/reconnector.h"
#include "app/sendpace.h"
#include "app/useractions.h"
#include "irc/idirc.h"
#include "platform/filelock.h"
#include "platform/tickcount.h"
#include "platform/timer.h"
#include "profiles/settingsreader.h"

namespace app {

// What the core needs from whoever shows it to the operator.
class RobotFrontEnd {
  public:
    virtual ~RobotFrontEnd() = default;
    virtual void AppendMemoLine(const std::string& line) = 0;  // Windows-1252 bytes
    virtual void ClearMemo() = 0;
    // Which of the two connection commands the operator may give now.
    virtual void EnableConnectionButtons(bool online, bool offline) = 0;
    // One line that says what a failed operation was about (the host and port, the file), for
    // an error whose own text is fixed; it comes just before the error is raised.
    virtual void ShowErrorNote(const std::string& note) = 0;  // Windows-1252 bytes
    // "Reconnecting in N s (try K)" while the robot gets back onto its server; empty when the
    // usual status should show again. A front end without a status line may ignore it: the
    // memo tells the same story.
    virtual void ShowReconnectStatus(const std::string& /*text*/) {}
    // How many lines wait to be sent, told whenever the number changes: after a burst they go
    // out one per interval, and a long queue is why answers come late. A front end without a
    // place for it ignores it.
    virtual void ShowLinesWaiting(std::size_t /*waiting*/) {}
};

// The operations an operator triggers (GoOnline, GoOffline, SendRawLine, CloseRequest) raise their
// errors like any handler; the front end shows them (error box, or the error stream).
class Robot : public ConversationHost {
  public:
    // Settings are those of the profile loaded at the moment of each read (state.BaseDir and
    // state.CurrentProfile).
    Robot(AppState& state, RobotFrontEnd& frontEnd);
    // Settings are read through settings, which must outlive the robot.
    Robot(AppState& state, RobotFrontEnd& frontEnd, const profiles::SettingsReader& settings);
    // Connections made by makeTransport instead of TCP (tests script the server with it).
    Robot(AppState& state, RobotFrontEnd& frontEnd, const profiles::SettingsReader& settings,
          irc::TIdIRC::TransportFactory makeTransport);
    ~Robot() override;
    Robot(const Robot&) = delete;
    Robot& operator=(const Robot&) = delete;

    // The start-up step: BaseDir is the working directory, no profile is loaded, and the
    // knowledge base is read from the working directory. A knowledge file that cannot be read is
    // raised with its full path after its note; what was read before it stays.
    void StartUp();

    // Connects with the profile's settings, each read at the moment it is needed. The event loop
    // runs while the connection opens; Offline or the close request meanwhile call the try off,
    // and then nothing is raised. The profile is held from here until Offline, the close request
    // or a failed connect: a profile another robot holds raises profiles::ProfileInUse before
    // anything changes.
    void GoOnline();
    // Quits the server; the server closes the connection in answer. A connection still opening
    // is called off.
    void GoOffline();
    // Sends a line as typed (Windows-1252), only while connected, and shows it in the memo as
    // "> " + the line; while offline the memo says "*** Not connected: not sent". Empty lines are
    // not sent.
    void SendRawLine(const std::string& line);
    // Quits the server and services the event loop until the server has closed the connection,
    // repeating the quit; after kQuitPatienceMs the connection is closed here. A connection still
    // opening is called off.
    void CloseRequest();

    // The clock of the waits and of the close request's patience (tests speed it up).
    void SetTickSource(platform::TickSource ticks) { ticks_ = std::move(ticks); }
    // The clock, timers and chance of the reconnect waits (tests run them by hand). Set it while
    // the robot is offline.
    void SetReconnectClock(ReconnectClock clock);

    // Waiting to reconnect or trying to: Online stays disabled meanwhile.
    bool Reconnecting() const { return reconnector_->Reconnecting(); }

    // How long the close request repeats the quit before it closes the connection itself: short
    // enough that a service manager's stop ends the program well within its own patience.
    static constexpr std::uint32_t kQuitPatienceMs = 2000;

    // ConversationHost
    void AppendMemoLine(const std::string& line) override;
    bool IsConnected() const override { return IRCClient.IsConnected(); }
    void SendPrivMsg(const std::string& target, const std::string& text,
                     const std::string& lane) override {
        IRCClient.SendPrivMsg(target, text, lane);
    }
    std::size_t DropQueuedLines(const std::string& lane) override {
        return IRCClient.DropQueuedLinesOf(lane);
    }
    // The conversation's "!join": the robot goes back there after a reconnect.
    void JoinChannel(const std::string& channel, const std::string& key) override;

    std::string ChannelPrefixes() const override { return IRCClient.ChannelPrefixes(); }

    AppState& State() { return state_; }

    // Every user who wrote since Online, with their exchange; emptied by Online. Kept only for a
    // front end that shows it (FollowConversations): a robot without a window running for weeks
    // keeps nothing of the kind.
    void FollowConversations() { conversation_.SetObserver(&conversations_); }
    ConversationList& Conversations() { return conversations_; }
    const IgnoreList& Ignored() const { return conversation_.Ignored(); }
    // The operator's actions on one user.
    UserActions& Actions() { return userActions_; }
    // The connection and its lag as the status line shows them.
    std::string ConnectionText() const;
    std::string LagText() const { return app::LagText(IRCClient.LagMs()); }

    irc::TIdIRC IRCClient;

  private:
    // Binds the client's events and seams to the core; once, from each constructor.
    void Wire();
    void IRCClientSystem(std::int32_t ACmdCode);
    // The end of the greeting (376, or 422 from a server without a message of the day): joins the
    // command channel, once per connection.
    void GreetingEnded();
    void IRCClientReaderEnded(const std::string& AReason);
    void IRCClientConnectionLost();
    // The robot left a channel or was refused it: it is not joined again after a reconnect.
    void IRCClientChannelLeft(const std::string& channel);
    // Online's steps after the buttons: the client's settings from the profile, each read at the
    // moment it is needed, then the connect. Every reconnect try runs them again. A failed
    // connect is noted in the memo when asked for; it is raised in any case. False when the try
    // was called off.
    bool ConnectWithProfile(bool noteFailedConnect);
    // Carries out what the reconnector answered, in its order, until an action fails.
    void CarryOut(const Reconnector::Actions& actions);
    // A reconnect try's connect; false when it failed.
    bool TryToConnect();
    // Offline and the close request: a connection still opening is given up at once.
    void CallOffConnecting();
    platform::Timer& TimerFor(Reconnector::Timer timer);
    // Takes the loaded profile's lock unless this robot holds it already.
    void HoldProfile();

    AppState& state_;
    RobotFrontEnd& frontEnd_;
    profiles::LoadedProfile loadedProfile_{state_.BaseDir, state_.CurrentProfile};
    const profiles::SettingsReader& settings_;
    ConversationList conversations_;
    Conversation conversation_{state_, *this, settings_};
    UserActions userActions_{state_, conversation_,
                             [this](const std::string& line) { AppendMemoLine(line); }};
    SendPaceSetting sendPace_;
    platform::TickSource ticks_ = platform::SystemTickCount;
    // Bot mode, other robots, strict transport, the pace after a flood kill.
    NetworkManners manners_{settings_, [this] { return state_.BaseDir; },
                            [this](const std::string& line) { AppendMemoLine(line); },
                            [this] { return reconnectTicks_(); }};
    platform::TickSource reconnectTicks_ = platform::SystemTickCount;
    // Connects again at once after a plain connection that the server asked to leave for TLS.
    std::unique_ptr<platform::Timer> upgradeTimer_;
    void IRCClientStsPolicy(const std::string& AValue);
    // A private message that is not for the conversation: another robot's.
    bool LeftToRobots(irc::TIdIRCUser* AUser, const std::string& ACommand);
    std::unique_ptr<Reconnector> reconnector_;
    std::unique_ptr<platform::Timer> countdownTimer_;
    std::unique_ptr<platform::Timer> nickTimer_;
    // The command channel's key from the secret file, read with each connect.
    std::string commandChannelKey_;
    // The loaded profile while this robot is online with it, and its name.
    std::optional<platform::FileLock> profileLock_;
    std::string lockedProfile_;
    // The greeting of the current connection has ended (a later 376 or 422, say in answer to a
    // MOTD line the operator sent, joins nothing again).
    bool greetingEnded_ = false;
};

}  // namespace app
