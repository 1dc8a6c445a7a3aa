// The robot on a real server for end-to-end tests: a working folder with a small knowledge base
// and a profile, ngircd (or ergo) on 127.0.0.1, and the real main window that goes online, joins
// its command channel and answers. Everything the robot does happens while this thread services the
// event loop, so every wait here pumps it.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/appstate.h"
#include "app/mainform.h"
#include "profiles/profilefile.h"
#include "tests/app/windowtesting.h"
#include "tests/support/ergo.h"
#include "tests/support/ircpeer.h"
#include "tests/support/ngircd.h"

namespace robottest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline constexpr const char* kRobotNick = "Parlomat";
inline constexpr const char* kCommandChannel = "#parlo";

// Topic 3 ("hello", "hi") is answered from list 10, topic 4 ("how old are you") from list 11,
// topic 5 (the German greeting "grüße dich", in Windows-1252 like every knowledge file) from
// list 12; list 1 answers what matches nothing, list 2 a topic already reacted to. One answer
// per list, so every answer is known in advance.
inline constexpr const char* kKeyWords =
    "KeyWords of the test robot\r\n3 = hello;hi\r\n"
    "4 = how*old*are*you\r\n5 = gr\xFC\xDF"
    "e*dich\r\n";
inline constexpr const char* kAnswers =
    "1 = What do you mean?\r\n2 = We talked about that already.\r\n10 = Hi there!\r\n"
    "11 = I am [AGE] years old.\r\n12 = Gr\xFC\xDF Gott aus [LOCATION]!\r\n";
inline constexpr const char* kReactions = "3 = 10\r\n4 = 11\r\n5 = 12\r\n";

// The server the robot talks to.
enum class RigServer { ngircd, ergo };

struct SentLine {
    Clock::time_point at;
    std::string line;
};

class RobotRig {
  public:
    // Settings written into the profile over the rig's own (server, port, nick, channel,
    // CharTime "0", SendInterval "0", FloodMessages "0": tests here are not about pacing or
    // floods unless they say so). The
    // server always sends a message of the day, whose end makes the robot join its command
    // channel; the options apply to ngircd only.
    explicit RobotRig(std::map<profiles::Setting, std::string> settings = {},
                      testsupport::NgircdOptions serverOptions = {},
                      RigServer server = RigServer::ngircd);
    // The robot on a server the test started itself, listening on 127.0.0.1:serverPort; Server()
    // and StopServer() are for the rig's own server only.
    RobotRig(int serverPort, std::map<profiles::Setting, std::string> settings);
    ~RobotRig();
    RobotRig(const RobotRig&) = delete;
    RobotRig& operator=(const RobotRig&) = delete;

    // False (with the reason in Failure()) when the server or the robot did not come up.
    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }

    testsupport::NgircdServer& Server() { return *server_; }
    int Port() const { return port_; }
    // Stops the server at once (its connections end).
    void StopServer() {
        server_.reset();
        ergo_.reset();
    }
    // Starts the rig's ngircd again on the port the robot knows; false (with the reason in
    // Failure()) when it did not come up.
    bool StartServerAgain();
    // Error boxes shown so far.
    const std::vector<std::string>& ErrorBoxTexts() const { return errorBoxes_.texts; }
    app::TMainForm& Form() { return *form_; }
    app::AppState& State() { return state_; }
    const std::string& BaseDir() const { return folder_.Path(); }
    void Set(profiles::Setting setting, const std::string& value);

    // Every line the robot sent, in order, with the time it went out.
    const std::vector<SentLine>& Sent() const { return sent_; }
    // The memo's lines as Windows-1252 bytes.
    std::vector<std::string> MemoLines() const;

    // A user on the server, registered under nick and, when channel is not empty, in it.
    std::unique_ptr<testsupport::IrcPeer> Connect(const std::string& nick,
                                                  const std::string& channel = "");

    // Services the event loop until done() holds; false when the time ran out.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);
    void PumpFor(std::chrono::milliseconds duration);
    // Waits for a line of peer that matches while the robot keeps running.
    std::optional<std::string> Await(testsupport::IrcPeer& peer,
                                     const std::function<bool(const std::string&)>& match,
                                     std::chrono::milliseconds timeout = 10s);
    // The robot's PRIVMSG or NOTICE to target, as the text after " <command> <target> :".
    std::optional<std::string> AwaitFromRobot(testsupport::IrcPeer& peer,
                                              const std::string& command, const std::string& target,
                                              std::chrono::milliseconds timeout = 10s);

    // Waits until the robot has handled everything peer sent so far: peer sends a notice, which
    // the server relays after the earlier lines, and the memo shows it.
    bool Settle(testsupport::IrcPeer& peer);

    std::string UserFile(const std::string& nick, const std::string& name) const;

  private:
    void Start(std::map<profiles::Setting, std::string> settings);

    windowtesting::WorkFolder folder_;
    windowtesting::ErrorBoxes errorBoxes_;
    testsupport::NgircdOptions serverOptions_;  // as the server was first started
    std::unique_ptr<testsupport::NgircdServer> server_;
    std::unique_ptr<testsupport::ErgoServer> ergo_;
    int port_ = 0;
    app::AppState state_;
    std::unique_ptr<app::TMainForm> form_;
    std::vector<SentLine> sent_;
    std::string failure_;
    int settleCount_ = 0;
};

// The text after "<command> <target> :" in a line from the server, if the line is one.
std::optional<std::string> TextOf(const std::string& line, const std::string& command,
                                  const std::string& target);
// True when the line comes from the robot.
bool FromRobot(const std::string& line);

std::string ReadBytes(const std::string& path);
std::vector<std::string> ReadLines(const std::string& path);
// The part of a log line after "[time] ".
std::string WithoutTime(const std::string& line);

}  // namespace robottest
