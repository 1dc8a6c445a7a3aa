// The robot's core: going online and offline, raw lines, the join at the end of the greeting and
// the close request, with the client's events wired to the conversation handler and the front end.
#include "app/robot.h"

#include <filesystem>

#include "app/connectionsecurity.h"
#include "app/waitwithmessages.h"
#include "engine/knowledgebase.h"
#include "profiles/profilefile.h"

namespace app {

Robot::Robot(AppState& state, RobotFrontEnd& frontEnd) : state_(state), frontEnd_(frontEnd) {
    IRCClient.Events.OnRaw = [this](irc::TIdIRC&, irc::TIdIRCUser* AUser,
                                    const std::string& ACommand, const std::string& AContent,
                                    bool& /*Suppress*/) {
        conversation_.HandleReceivedLine(AUser, ACommand, AContent);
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
        frontEnd_.ShowLinesWaiting(AWaiting > kWaitingLinesShown ? AWaiting : 0);
    };
    // The pace is the loaded profile's, read for every line that goes out.
    IRCClient.SetSendPace([this] {
        return sendPace_.Read(profiles::Profile(state_.BaseDir, state_.CurrentProfile),
                              [this](const std::string& note) { AppendMemoLine("*** " + note); });
    });
    IRCClient.Events.OnConnectionLost = [this](irc::TIdIRC&, const std::string& AReason) {
        IRCClientConnectionLost(AReason);
    };
    reconnector_ = MakeReconnector(ReconnectClock{});
}

std::unique_ptr<Reconnector> Robot::MakeReconnector(ReconnectClock clock) {
    Reconnector::Hooks hooks;
    hooks.profilePath = [this] {
        return profiles::ProfilePath(state_.BaseDir, state_.CurrentProfile);
    };
    // A failed try is told in the reconnecting's own memo line.
    hooks.connect = [this] { ConnectWithProfile(/*noteFailedConnect=*/false); };
    hooks.memo = [this](const std::string& line) { AppendMemoLine(line); };
    hooks.status = [this](const std::string& text) { frontEnd_.ShowReconnectStatus(text); };
    hooks.busy = [this](bool busy) {
        if (busy)
            frontEnd_.EnableConnectionButtons(/*online=*/false, /*offline=*/true);
    };
    return std::make_unique<Reconnector>(IRCClient, std::move(hooks), std::move(clock));
}

void Robot::SetReconnectClock(ReconnectClock clock) {
    reconnector_ = MakeReconnector(std::move(clock));
}

Robot::~Robot() {
    // The client's reader may still hand over a line while the client goes; nothing may reach
    // the core or its front end any more.
    IRCClient.Events = irc::TIdIRCEvents{};
    IRCClient.SetSendPace(nullptr);
}

void Robot::StartUp() {
    state_.BaseDir = std::filesystem::current_path().string() + "/";
    state_.CurrentProfile.clear();
    // The knowledge files are read from the working directory, which BaseDir names right now.
    std::string reading;
    try {
        engine::LoadKnowledgeBase(state_.Knowledge, "", &reading);
    } catch (const std::exception& error) {
        frontEnd_.ShowErrorNote("*** Reading the knowledge file " + state_.BaseDir + reading +
                                " failed: " + error.what());
        throw;
    }
}

void Robot::GoOnline() {
    // The operator's own connect replaces any reconnecting; when it fails, the error box tells
    // the operator and nothing is retried.
    reconnector_->Stop();
    frontEnd_.ClearMemo();
    frontEnd_.EnableConnectionButtons(/*online=*/false, /*offline=*/true);
    ConnectWithProfile(/*noteFailedConnect=*/true);
    reconnector_->WentOnline();
}

void Robot::ConnectWithProfile(bool noteFailedConnect) {
    using profiles::Setting;
    // Each setting is read at the moment it is needed: an invalid port ends the handler after
    // the nick, the alternative nick and the host have been taken over.
    const profiles::Profile profile(state_.BaseDir, state_.CurrentProfile);
    IRCClient.SetNick(profile.Read(Setting::NickName));
    IRCClient.SetAltNick(profile.Read(Setting::NickName) + "_");
    IRCClient.Host = profile.Read(Setting::Server);
    IRCClient.Port = profile.ReadWholeNumber(Setting::Port);
    IRCClient.SetRealName(profile.Read(Setting::RealName));
    IRCClient.SetUsername(profile.Read(Setting::Ident));
    IRCClient.Encoding = irc::EncodingNamed(profile.Read(Setting::Encoding));
    ApplyConnectionSecurity(profile, state_.BaseDir, state_.CurrentProfile, IRCClient,
                            [this](const std::string& note) { AppendMemoLine("*** " + note); });
    try {
        IRCClient.ConnectToServer();
    } catch (const std::exception& error) {
        if (noteFailedConnect)
            frontEnd_.ShowErrorNote("*** Connecting to " + IRCClient.Host + " port " +
                                    std::to_string(IRCClient.Port) + " failed: " + error.what());
        throw;
    }
}

void Robot::GoOffline() {
    reconnector_->Stop();  // no further try after the operator's Offline
    // Going offline acts at once: no answer still typing goes out after the quit.
    conversation_.DropWaitingAnswers();
    // The server closes the connection in answer to the quit; the reader then sees it end.
    IRCClient.SendQuit("Client Quit");
    frontEnd_.EnableConnectionButtons(/*online=*/true, /*offline=*/false);
}

void Robot::SendRawLine(const std::string& line) {
    if (!line.empty() && IRCClient.IsConnected()) {
        IRCClient.SendRaw(line);
    }
}

void Robot::CloseRequest() {
    reconnector_->Stop();
    // The close acts at once: answers still typing are given up before the quit.
    conversation_.DropWaitingAnswers();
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
}

void Robot::AppendMemoLine(const std::string& line) {
    frontEnd_.AppendMemoLine(line);
}

void Robot::IRCClientSystem(std::int32_t ACmdCode) {
    const profiles::Profile profile(state_.BaseDir, state_.CurrentProfile);
    if (ACmdCode == 376) {  // end of the message of the day: the greeting is over
        IRCClient.JoinChannel(profile.Read(profiles::Setting::CommandChannel), "");
        reconnector_->GreetingEnded();  // after a reconnect: the channels of "!join" too
    }
}

void Robot::IRCClientReaderEnded(const std::string& AReason) {
    // Without this line the operator would not see that the robot stopped reading.
    AppendMemoLine("*** " + AReason);
}

void Robot::IRCClientConnectionLost(const std::string& AReason) {
    // The connection is gone (the reader's end or the keep-alive giving up), and with it every
    // answer still waiting for its delay: a reconnect does not send them late.
    conversation_.DropWaitingAnswers();
    reconnector_->ConnectionLost(AReason);
}

}  // namespace app
