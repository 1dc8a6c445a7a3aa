// The robot on a real server for end-to-end tests.
#include "tests/integration/robotrig.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/userfiles.h"
#include "platform/cp1252.h"
#include "platform/textfile.h"

namespace robottest {

using profiles::Setting;

// Exactly one of server_ and ergo_ is filled here. When that server fails to start, failure_ is
// set and Start() is skipped, so form_ stays null and a test must check Ready() before it calls
// Form().
RobotRig::RobotRig(std::map<Setting, std::string> settings,
                   testsupport::NgircdOptions serverOptions, RigServer server) {
    if (server == RigServer::ergo) {
        ergo_ = std::make_unique<testsupport::ErgoServer>();
        if (!ergo_->Started()) {
            failure_ = "ergo: " + ergo_->Error();
            return;
        }
        port_ = ergo_->Port();
    } else {
        // The robot joins its command channel at the end of the greeting.
        serverOptions.motd = true;
        // Kept with the message of the day switched on, so that StartServerAgain() can bring up
        // the same server with only the port changed.
        serverOptions_ = serverOptions;
        server_ = std::make_unique<testsupport::NgircdServer>(serverOptions_);
        if (!server_->Started()) {
            failure_ = "ngircd: " + server_->Error();
            return;
        }
        port_ = server_->Port();
    }
    Start(std::move(settings));
}

// server_ and ergo_ stay null here, so the start-up failure text has no server log to add and
// Server() has nothing to return.
RobotRig::RobotRig(int serverPort, std::map<Setting, std::string> settings) : port_(serverPort) {
    Start(std::move(settings));
}

// The order matters: the knowledge files must exist before the form is created, the profile must
// be written before the online button is clicked, and port_ must already be known. The first
// failing step leaves its reason in failure_ and ends the start.
void RobotRig::Start(std::map<Setting, std::string> settings) {
    folder_.WriteFile("KeyWords.PM2", kKeyWords);
    folder_.WriteFile("Answers.PM2", kAnswers);
    folder_.WriteFile("Reactions.PM2", kReactions);

    std::filesystem::create_directory(folder_ / "PROFILES");
    std::map<Setting, std::string> profile = {
        {Setting::Server, "127.0.0.1"},
        {Setting::Port, std::to_string(port_)},
        {Setting::NickName, kRobotNick},
        {Setting::CommandChannel, kCommandChannel},
        {Setting::CharTime, "0"},
        {Setting::SendInterval, "0"},
        // Test users write as fast as a program can: the flood and loop rules would silence them.
        {Setting::FloodMessages, "0"},
    };
    // Assignment replaces a default instead of keeping it: a test's {CharTime, "1400"} overwrites
    // the "0" above, and settings the test does not name keep the rig's values.
    for (const auto& [setting, value] : settings) {
        profile[setting] = value;
    }

    // The creation step takes the working folder as BaseDir and loads the knowledge files.
    form_ = std::make_unique<app::TMainForm>(state_);
    if (!errorBoxes_.texts.empty()) {
        failure_ = "start-up error: " + errorBoxes_.texts.front();
        return;
    }
    // Set() finds the profile through BaseDir and CurrentProfile. The form's creation has supplied
    // the first and this line supplies the second, so neither step can move below the writes.
    state_.CurrentProfile = "bot";
    for (const auto& [setting, value] : profile) {
        Set(setting, value);
    }
    form_->EnableOnlineAndOptions(true);
    // Hooked up before going online, so sent_ also holds the registration and join lines. A test
    // that counts what is sent later has to note the size of Sent() first.
    form_->IRCClient.Events.OnSend = [this](irc::TIdIRC&, const std::string& line) {
        sent_.push_back({Clock::now(), line});
    };
    form_->show();

    form_->OnlineButton()->click();
    if (!errorBoxes_.texts.empty()) {
        failure_ = "going online failed: " + errorBoxes_.texts.front();
        return;
    }
    // Being in the command channel is the last step of coming up, so a rig that is Ready() has
    // finished its login and joined.
    if (!PumpUntil([this] { return form_->IRCClient.Channels.Find(kCommandChannel) != nullptr; },
                   15s)) {
        failure_ = "the robot did not join its command channel";
        if (server_ != nullptr)
            failure_ += "; server log:\n" + server_->Log();
        else if (ergo_ != nullptr)
            failure_ += "; server log:\n" + ergo_->Log();
    }
}

// The form goes first, while the server still runs and can end the connection. form_ is null when
// the server never started.
RobotRig::~RobotRig() {
    if (form_ != nullptr) {
        // The close request quits the server and waits for it to close the connection.
        form_->close();
        form_.reset();
    }
    StopServer();
}

bool RobotRig::StartServerAgain() {
    // The old server has to go before the new one starts, because both use the same port. After
    // StopServer() this does nothing.
    server_.reset();
    testsupport::NgircdOptions options = serverOptions_;
    // The profile already names this port; a new one would leave the robot calling a port where
    // nobody listens.
    options.port = port_;
    server_ = std::make_unique<testsupport::NgircdServer>(options);
    if (!server_->Started()) {
        failure_ = "ngircd did not start again: " + server_->Error();
        return false;
    }
    return true;
}

void RobotRig::Set(Setting setting, const std::string& value) {
    profiles::Profile(state_.BaseDir, state_.CurrentProfile).Write(setting, value);
}

// Returns a fresh copy at each call, so a condition that waits for a memo line has to call it
// again on every look.
std::vector<std::string> RobotRig::MemoLines() const {
    std::vector<std::string> lines;
    const QString text = windowtesting::MemoText(form_->StatusMemo());
    // Splitting an empty text would give one empty line; an empty memo must give none.
    if (text.isEmpty()) {
        return lines;
    }
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        lines.push_back(platform::ToCp1252(line));
    }
    return lines;
}

// A failure is recorded without ending the test, and the peer is returned all the same, so the
// result is never null but may be unregistered or outside the channel.
std::unique_ptr<testsupport::IrcPeer> RobotRig::Connect(const std::string& nick,
                                                        const std::string& channel) {
    auto peer = std::make_unique<testsupport::IrcPeer>(port_);
    if (!peer->Connected() || !peer->Register(nick)) {
        ADD_FAILURE() << "the user " << nick << " could not register";
        return peer;
    }
    if (!channel.empty()) {
        peer->SendLine("JOIN " + channel);
        if (!Await(
                *peer,
                [&](const std::string& line) {
                    return testsupport::IrcPeer::CommandOf(line) == "366";  // end of names
                },
                10s)) {
            ADD_FAILURE() << nick << " could not join " << channel;
        }
    }
    return peer;
}

bool RobotRig::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // The loop sleeps until an event comes, as the program's own loop does, so a hand-over from
    // the IRC reader is served at once; the timer wakes it now and then to look at done().
    QTimer wake;
    // Without this timer WaitForMoreEvents could sleep past the deadline when nothing else
    // happens.
    wake.start(2);
    const auto end = Clock::now() + timeout;
    // done() is asked before the clock, so a condition that already holds succeeds even with a
    // timeout of zero, and one met by the last batch of events still counts.
    while (!done()) {
        if (Clock::now() >= end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void RobotRig::PumpFor(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

// The peer is read on the thread that also runs the robot, so one long read would hold up the very
// answer it waits for. Short reads therefore alternate with event processing until a line matches
// or the time runs out.
std::optional<std::string> RobotRig::Await(testsupport::IrcPeer& peer,
                                           const std::function<bool(const std::string&)>& match,
                                           std::chrono::milliseconds timeout) {
    std::optional<std::string> found;
    PumpUntil(
        [&] {
            // A few milliseconds: the peer reads only while some of its time limit is left.
            found = peer.WaitForLine(match, 3ms);
            return found.has_value();
        },
        timeout);
    return found;
}

// TextOf() serves twice, first to pick the line and then to cut out its text. A message with empty
// text still matches, since the test is whether the optional holds a value; nullopt means the time
// ran out.
std::optional<std::string> RobotRig::AwaitFromRobot(testsupport::IrcPeer& peer,
                                                    const std::string& command,
                                                    const std::string& target,
                                                    std::chrono::milliseconds timeout) {
    const auto line = Await(
        peer, [&](const std::string& l) { return FromRobot(l) && TextOf(l, command, target); },
        timeout);
    return line ? TextOf(*line, command, target) : std::nullopt;
}

bool RobotRig::Settle(testsupport::IrcPeer& peer) {
    // The counter makes each marker new, so a notice from an earlier call, still in the memo,
    // cannot end this wait.
    const std::string marker = "settle " + std::to_string(++settleCount_);
    peer.SendLine(std::string("NOTICE ") + kRobotNick + " :" + marker);
    // The notice in the memo's words: "-NICK- marker".
    const std::string tail = "- " + marker;
    return PumpUntil([&] {
        const auto memo = MemoLines();
        // For ann's first call the line looked for is "-ann- settle 1", which starts with '-' and
        // ends with "- settle 1". The size check comes first because the subtraction would wrap
        // around on a shorter line.
        return std::any_of(memo.begin(), memo.end(), [&](const std::string& line) {
            return line.size() > tail.size() && line.front() == '-' &&
                   line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        });
    });
}

std::string RobotRig::UserFile(const std::string& nick, const std::string& name) const {
    return app::UserDir(state_.BaseDir, nick) + "/" + name;
}

// With PRIVMSG and ann, ":Parlomat!p@h PRIVMSG ann :Hi there!" gives "Hi there!": the marker
// begins at the first space, right after the prefix. Command and target must match exactly,
// including case.
std::optional<std::string> TextOf(const std::string& line, const std::string& command,
                                  const std::string& target) {
    const std::string marker = " " + command + " " + target + " :";
    if (line.empty() || line[0] != ':') {
        return std::nullopt;
    }
    const auto at = line.find(marker);
    // The marker must follow the prefix directly, not sit inside the text.
    if (at == std::string::npos || at != line.find(' ')) {
        return std::nullopt;
    }
    return line.substr(at + marker.size());
}

// The "!" closes the nick, so a user called Parlomat_ does not match, nor does a line whose prefix
// is a bare server name.
bool FromRobot(const std::string& line) {
    return line.rfind(std::string(":") + kRobotNick + "!", 0) == 0;
}

// A file that does not exist gives an empty string, so tests can poll a log before its first line
// is written. Binary mode keeps line ends and Windows-1252 bytes as they are.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ReadLines(const std::string& path) {
    return platform::SplitTextLines(ReadBytes(path));
}

// "[12:00] <ann> hello" becomes "<ann> hello". Only the first "] " counts, so a later one in the
// message survives, and a line without a leading "[time] " comes back unchanged.
std::string WithoutTime(const std::string& line) {
    const auto close = line.find("] ");
    return !line.empty() && line.front() == '[' && close != std::string::npos
               ? line.substr(close + 2)
               : line;
}

}  // namespace robottest
