// The robot's core: going online and offline, raw lines, the join at the end of the greeting and
// the close request, with the client's events wired to the conversation handler and the front end.
#include "app/robot.h"

#include <unistd.h>

#include <exception>
#include <optional>
#include <variant>

#include "app/connectionsecurity.h"
#include "app/knowledgegaps.h"
#include "app/waitwithmessages.h"
#include "app/workingfolder.h"
#include "engine/knowledgebase.h"
#include "irc/handover.h"
#include "irc/replycodes.h"
#include "platform/error.h"
#include "platform/wholenumber.h"
#include "profiles/profilefile.h"
#include "profiles/profilelock.h"
#include "spelling/hunspelldictionaries.h"

namespace app {
namespace {

// One call operator per action kind, for std::visit.
template <class... Calls>
struct ForEachKind : Calls... {
    using Calls::operator()...;
};

}  // namespace

Robot::Robot(AppState& state, RobotFrontEnd& frontEnd) : Robot(state, frontEnd, loadedProfile_) {}

Robot::Robot(AppState& state, RobotFrontEnd& frontEnd, const profiles::SettingsReader& settings,
             irc::TIdIRC::TransportFactory makeTransport)
    : IRCClient(std::move(makeTransport), irc::MakeMainThreadHandOver()),
      state_(state),
      frontEnd_(frontEnd),
      settings_(settings) {
    Wire();
}

Robot::Robot(AppState& state, RobotFrontEnd& frontEnd, const profiles::SettingsReader& settings)
    : state_(state), frontEnd_(frontEnd), settings_(settings) {
    Wire();
}

void Robot::Wire() {
    // The window (or the console's signals) stays alive while a connection opens.
    IRCClient.SetOpenWait(irc::MakeEventLoopWait());
    IRCClient.Events.OnRaw = [this](irc::TIdIRC&, irc::TIdIRCUser* AUser,
                                    const std::string& ACommand, const std::string& AContent,
                                    bool& /*Suppress*/) {
        // One look at the profile file for the whole line. The prefix as received names a
        // server's line too, which has no user.
        const profiles::HeldSettings held(settings_);
        manners_.LineReceived(IRCClient, ACommand, AContent,
                              AUser != nullptr && AUser->Nick == IRCClient.CurrentNick);
        if (!LeftToRobots(AUser, ACommand))
            conversation_.HandleReceivedLine(AUser, ACommand, AContent, IRCClient.Tokens[0].View());
    };
    IRCClient.Events.OnUserMode = [this](irc::TIdIRC&, const std::string& AModes) {
        manners_.OwnModesChanged(AModes);
    };
    IRCClient.Events.OnStsPolicy = [this](irc::TIdIRC&, const std::string& AValue) {
        IRCClientStsPolicy(AValue);
    };
    IRCClient.Events.OnSystem = [this](irc::TIdIRC&, irc::TIdIRCUser*, std::int32_t ACmdCode,
                                       const std::string&,
                                       const std::string&) { IRCClientSystem(ACmdCode); };
    IRCClient.Events.OnReaderEnded = [this](irc::TIdIRC&, const std::string& AReason) {
        IRCClientReaderEnded(AReason);
    };
    // Errors of the client's own handling of a line (a failed automatic answer, say) end that
    // line only; the operator sees them as one line, like the robot's own errors.
    IRCClient.Events.OnLineError = [this](irc::TIdIRC&, const std::string& AError) {
        AppendMemoLine("*** " + AError);
    };
    IRCClient.Events.OnOperatorNote = [this](irc::TIdIRC&, const std::string& ANote) {
        AppendMemoLine("*** " + ANote);
    };
    IRCClient.Events.OnSendQueue = [this](irc::TIdIRC&, std::size_t AWaiting) {
        frontEnd_.ShowLinesWaiting(AWaiting);
    };
    // The pace is the profile's, read for every line that goes out.
    IRCClient.SetSendPace([this] {
        return manners_.Pace(sendPace_.Read(
            settings_, [this](const std::string& note) { AppendMemoLine("*** " + note); }));
    });
    // The dictionaries open with the first word that needs them; the operator learns there
    // which ones are missing.
    state_.Knowledge.UseDictionaries(std::make_shared<spelling::HunspellShelf>(
        [this](const std::string& note) { AppendMemoLine("*** " + note); }));
    // The reason is on the memo already, from the reader's end or the keep-alive.
    IRCClient.Events.OnConnectionLost = [this](irc::TIdIRC&, const std::string& /*AReason*/) {
        IRCClientConnectionLost();
    };
    // Kicked, parted or refused: the channel of the line is its first or second parameter.
    IRCClient.Events.OnKicked = [this](irc::TIdIRC&, irc::TIdIRCUser*, irc::TIdIRCChannel*) {
        IRCClientChannelLeft(IRCClient.Tokens[2]);
    };
    IRCClient.Events.OnParted = [this](irc::TIdIRC&, irc::TIdIRCChannel*) {
        IRCClientChannelLeft(IRCClient.Tokens[2]);
    };
    // Error numerics: 422 ends a greeting without a message of the day; a refused join means
    // the channel is not joined again after a reconnect.
    IRCClient.Events.OnError = [this](irc::TIdIRC&, irc::TIdIRCUser*, const std::string& ANumeric,
                                      const std::string&) {
        const std::optional<std::int32_t> code = platform::TryParseWholeNumber(ANumeric);
        if (!code)
            return;
        if (*code == irc::kErrNoMotd)
            GreetingEnded();
        else if (irc::RefusesJoin(*code))
            IRCClientChannelLeft(IRCClient.Tokens[3]);
    };
    SetReconnectClock(ReconnectClock{});
}

void Robot::JoinChannel(const std::string& channel, const std::string& key) {
    IRCClient.JoinChannel(channel, key);
    CarryOut(reconnector_->ChannelJoined(channel, key));
}

void Robot::IRCClientChannelLeft(const std::string& channel) {
    reconnector_->ChannelLeft(channel);
}

void Robot::SetReconnectClock(ReconnectClock clock) {
    countdownTimer_ = clock.timers();
    nickTimer_ = clock.timers();
    upgradeTimer_ = clock.timers();
    reconnectTicks_ = clock.ticks;
    reconnector_ =
        std::make_unique<Reconnector>(settings_, std::move(clock.ticks), std::move(clock.random));
}

platform::Timer& Robot::TimerFor(Reconnector::Timer timer) {
    return timer == Reconnector::Timer::Countdown ? *countdownTimer_ : *nickTimer_;
}

// An action that fails ends the rest of its answer: a failed connect is told back to the
// reconnector, whose answer to that is carried out instead; a failed request for the nick means
// the connection is gone, and the loss takes it from there. A failed join is raised, like the
// join of the command channel before it.
void Robot::CarryOut(const Reconnector::Actions& actions) {
    using R = Reconnector;
    for (const R::Action& action : actions) {
        const bool carriedOut = std::visit(
            ForEachKind{
                [this](const R::Connect&) { return TryToConnect(); },
                [this](const R::JoinChannels& join) {
                    for (const R::Channel& channel : join.channels)
                        IRCClient.JoinChannel(channel.name, channel.key);
                    return true;
                },
                [this](const R::AskForNick& ask) {
                    try {
                        IRCClient.SetNick(ask.nick);  // connected: asks the server
                    } catch (const std::exception&) {
                        return false;
                    }
                    return true;
                },
                [this](const R::Memo& memo) {
                    AppendMemoLine(memo.line);
                    return true;
                },
                [this](const R::Status& status) {
                    frontEnd_.ShowReconnectStatus(status.text);
                    return true;
                },
                [this](const R::StartTimer& start) {
                    TimerFor(start.timer).Start(start.ms, [this, timer = start.timer] {
                        CarryOut(reconnector_->TimerFired(timer, IRCClient.IsConnected(),
                                                          IRCClient.CurrentNick));
                    });
                    return true;
                },
                [this](const R::StopTimer& stop) {
                    TimerFor(stop.timer).Stop();
                    return true;
                },
                [this](const R::Busy& busy) {
                    if (busy.on)
                        frontEnd_.EnableConnectionButtons(/*online=*/false, /*offline=*/true);
                    return true;
                },
            },
            action);
        if (!carriedOut)
            return;
    }
}

bool Robot::TryToConnect() {
    try {
        // A failed try is told in the reconnecting's own memo line.
        if (!ConnectWithProfile(/*noteFailedConnect=*/false))
            return false;  // Offline or the close: the reconnecting has ended already
    } catch (const std::exception& error) {
        // Nothing of a failed try stays behind: a connection opened before the registration
        // failed would otherwise be read from while the next wait runs.
        if (IRCClient.IsConnected())
            IRCClient.CloseConnection(true);
        CarryOut(reconnector_->TryFailed(error.what()));
        return false;
    }
    CarryOut(reconnector_->TryConnected());
    return true;
}

Robot::~Robot() {
    // The client's reader may still hand over a line while the client goes; nothing may reach
    // the core or its front end any more.
    IRCClient.Events = irc::TIdIRCEvents{};
    IRCClient.SetSendPace(nullptr);
    state_.Knowledge.UseDictionaries(nullptr);
}

void Robot::StartUp() {
    state_.BaseDir = WorkingBaseDir();
    state_.CurrentProfile.clear();
    // The knowledge files are read from the working directory, which BaseDir names right now.
    // What was read before a failure stays, and the robot answers with it; the operator learns
    // which file, by its full path, and each reply it costs is told by that cause.
    state_.KnowledgeNotLoaded.clear();
    std::string reading;
    try {
        engine::LoadKnowledgeBase(state_.Knowledge, "", &reading);
    } catch (const std::exception& error) {
        const std::string path = state_.BaseDir + reading;
        state_.KnowledgeNotLoaded = FilesNotLoaded(reading);
        frontEnd_.ShowErrorNote("*** Reading the knowledge file " + path +
                                " failed: " + error.what());
        throw platform::Error(std::string(error.what()) + ": " + path);
    }
}

void Robot::GoOnline() {
    // The operator's own connect replaces any reconnecting; when it fails, the error box tells
    // the operator and nothing is retried.
    HoldProfile();
    CarryOut(reconnector_->Offline());
    frontEnd_.ClearMemo();
    conversations_.Clear();
    // Whom the operator ignored before a restart stays ignored for the rest of the time.
    userActions_.RestoreIgnored();
    frontEnd_.EnableConnectionButtons(/*online=*/false, /*offline=*/true);
    try {
        if (!ConnectWithProfile(/*noteFailedConnect=*/true))
            return;  // the operator's own Offline or close: nothing failed
    } catch (...) {
        // Nothing is connected and nothing will retry: the operator may try again at once, and
        // another robot may have the profile.
        CallOffConnecting();
        frontEnd_.EnableConnectionButtons(/*online=*/true, /*offline=*/false);
        profileLock_.reset();
        throw;
    }
    CarryOut(reconnector_->Online());
}

void Robot::HoldProfile() {
    if (state_.CurrentProfile.empty() || (profileLock_ && lockedProfile_ == state_.CurrentProfile))
        return;
    profileLock_.reset();
    profileLock_ = profiles::TakeProfile(state_.BaseDir, state_.CurrentProfile, ::getpid());
    lockedProfile_ = state_.CurrentProfile;
}

bool Robot::ConnectWithProfile(bool noteFailedConnect) {
    using profiles::Setting;
    // Each setting is read at the moment it is needed: an invalid port ends the handler after
    // the nick, the alternative nick and the host have been taken over.
    IRCClient.SetNick(settings_.Read(Setting::NickName));
    IRCClient.SetAltNick(settings_.Read(Setting::NickName) + "_");
    IRCClient.Host = settings_.Read(Setting::Server);
    IRCClient.Port = settings_.ReadWholeNumber(Setting::Port);
    IRCClient.SetRealName(settings_.Read(Setting::RealName));
    IRCClient.SetUsername(settings_.Read(Setting::Ident));
    IRCClient.Encoding = irc::EncodingNamed(settings_.Read(Setting::Encoding));
    commandChannelKey_ =
        ApplyConnectionSecurity(settings_, state_.BaseDir, state_.CurrentProfile, IRCClient,
                                [this](const std::string& note) { AppendMemoLine("*** " + note); });
    manners_.BeforeConnect(IRCClient);
    greetingEnded_ = false;
    try {
        const bool connected = IRCClient.ConnectToServer();
        if (connected)
            manners_.Connected();
        return connected;
    } catch (const std::exception& error) {
        if (noteFailedConnect)
            frontEnd_.ShowErrorNote("*** Connecting to " + IRCClient.Host + " port " +
                                    std::to_string(IRCClient.Port) + " failed: " + error.what());
        throw;
    }
}

void Robot::GoOffline() {
    CarryOut(reconnector_->Offline());  // no further try after the operator's Offline
    // Going offline acts at once: no answer still typing goes out after the quit.
    conversation_.DropWaitingAnswers();
    CallOffConnecting();
    // The server closes the connection in answer to the quit; the reader then sees it end.
    if (IRCClient.IsConnected())
        IRCClient.SendQuit("Client Quit");
    profileLock_.reset();
    frontEnd_.EnableConnectionButtons(/*online=*/true, /*offline=*/false);
}

void Robot::CallOffConnecting() {
    if (IRCClient.State() == irc::stConnecting)
        IRCClient.CloseConnection(true);
}

void Robot::SendRawLine(const std::string& line) {
    if (line.empty())
        return;
    // The operator sees what went out, and a line typed while offline is not lost silently.
    if (!IRCClient.IsConnected()) {
        AppendMemoLine("*** Not connected: not sent");
        return;
    }
    IRCClient.SendRaw(line);
    AppendMemoLine("> " + line);
}

void Robot::CloseRequest() {
    CarryOut(reconnector_->Offline());
    // The close acts at once: answers still typing are given up before the quit.
    conversation_.DropWaitingAnswers();
    CallOffConnecting();
    // Received lines go on being handled during the waits, so the loop ends once the reader
    // has seen the server close the connection. A server that never does is given up on.
    const std::uint32_t start = ticks_();
    while (IRCClient.IsConnected()) {
        if (ticks_() - start >= kQuitPatienceMs) {
            IRCClient.CloseConnection(true);
            break;
        }
        IRCClient.SendQuit("Client Quit");
        app::WaitWithMessages(100, ticks_);
    }
    // Messages that arrived during the waits chose answers that will never go out now.
    conversation_.DropWaitingAnswers();
    profileLock_.reset();
}

std::string Robot::ConnectionText() const {
    ConnectionFacts facts;
    // A connection the server closed may leave the last state behind: the transport decides.
    facts.state = IRCClient.IsConnected() || IRCClient.State() == irc::stConnecting
                      ? IRCClient.State()
                      : irc::stDisconnected;
    facts.host = IRCClient.Host;
    facts.tlsProtocol = IRCClient.TlsProtocol();
    facts.account = IRCClient.LoggedInAs();
    facts.bot = manners_.BotModeConfirmed();
    return ConnectionStatusText(facts);
}

void Robot::AppendMemoLine(const std::string& line) {
    frontEnd_.AppendMemoLine(line);
}

void Robot::IRCClientSystem(std::int32_t ACmdCode) {
    if (ACmdCode == irc::kRplEndOfMotd)
        GreetingEnded();
}

void Robot::GreetingEnded() {
    if (greetingEnded_)
        return;
    greetingEnded_ = true;
    if (const std::string botMode = manners_.GreetingEnded(IRCClient.CurrentNick); !botMode.empty())
        IRCClient.SendRaw(botMode);
    IRCClient.JoinChannel(settings_.Read(profiles::Setting::CommandChannel), commandChannelKey_);
    // After a reconnect: the channels of "!join" too.
    CarryOut(reconnector_->GreetingEnded(IRCClient.CurrentNick));
}

void Robot::IRCClientReaderEnded(const std::string& AReason) {
    // Without this line the operator would not see that the robot stopped reading.
    AppendMemoLine("*** " + AReason);
}

void Robot::IRCClientConnectionLost() {
    // The connection is gone (the reader's end or the keep-alive giving up), and with it every
    // answer still waiting for its delay: a reconnect does not send them late.
    conversation_.DropWaitingAnswers();
    manners_.Disconnected();
    CarryOut(reconnector_->ConnectionLost());
}

bool Robot::LeftToRobots(irc::TIdIRCUser* AUser, const std::string& ACommand) {
    const std::string_view target = IRCClient.Tokens[2].View();
    if (ACommand != "PRIVMSG" || AUser == nullptr || target.empty() ||
        IRCClient.ChannelPrefixes().find(target.front()) != std::string::npos)
        return false;
    return manners_.LeaveUnanswered(AUser->Nick, IRCClient.LineTags);
}

void Robot::IRCClientStsPolicy(const std::string& AValue) {
    if (!manners_.StsOffered(AValue, IRCClient))
        return;
    // Nothing more goes over plain text: the connection ends here, quietly, and the next one
    // opens at once with TLS (BeforeConnect takes the port).
    IRCClient.CloseConnection(true);
    upgradeTimer_->Start(0, [this] {
        try {
            ConnectWithProfile(/*noteFailedConnect=*/false);  // false: called off, nothing to do
        } catch (const std::exception& error) {
            if (IRCClient.IsConnected())
                IRCClient.CloseConnection(true);
            AppendMemoLine(std::string("*** ") + error.what());
            CarryOut(reconnector_->ConnectionLost());
        }
    });
}

}  // namespace app
