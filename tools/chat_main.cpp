// parlom4t-chat: talk to the knowledge base in the current folder at the terminal or through a
// pipe. This file only reads the command line; the console itself is RunChat.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string_view>

#include "tools/chatconsole.h"
#include "tools/replay.h"

namespace {

constexpr const char* kUsage =
    "usage: parlom4t-chat [--profile FILE] [--nick NICK] [--trace] [--home DIR]\n"
    "Talk to the knowledge base (KeyWords.PM2, Answers.PM2, Reactions.PM2) in the current\n"
    "folder. Each line is a private message from NICK (default \"user\"); the answer is printed.\n"
    "  --profile FILE  the persona and settings (every default without it)\n"
    "  --nick NICK     who talks\n"
    "  --trace         show how each answer was chosen (\"# \" lines before it)\n"
    "  --home DIR      keep memory and logs in DIR as in the robot's working folder\n"
    "                  (without it they go to a scratch folder removed at the end)\n"
    "  --help          this text\n"
    "Commands: /forget (the robot forgets every topic and fact of NICK), /quit.\n"
    "\n"
    "usage: parlom4t-chat --replay FOLDER [--fail-on-change] [--profile FILE]\n"
    "Answers every message of the user logs in the robot's base folder FOLDER again with the\n"
    "knowledge base in the current folder and lists the messages whose topic changed.\n"
    "  --fail-on-change  exit status 1 when any message changed\n";

volatile std::sig_atomic_t interruptedBy = 0;

void OnInterrupt(int signal) {
    interruptedBy = signal;
}

// Ctrl-C (and a closed terminal) interrupts the read without restarting it, so the session ends
// like at end of input and the scratch folder is removed; a closed output pipe shows up as a
// failed write instead of killing the program with its scratch folder left behind.
void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int BadArguments(std::string_view problem) {
    std::cerr << "parlom4t-chat: " << problem << '\n' << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tools::ChatOptions options;
    tools::ReplayOptions replay;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool takesValue = argument == "--profile" || argument == "--nick" ||
                                argument == "--home" || argument == "--replay";
        if (argument == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (argument == "--trace") {
            options.trace = true;
        } else if (argument == "--fail-on-change") {
            replay.failOnChange = true;
        } else if (takesValue) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return BadArguments(std::string(argument) + " needs a value");
            const char* value = argv[++i];
            if (argument == "--profile")
                options.profilePath = value;
            else if (argument == "--nick")
                options.nick = value;
            else if (argument == "--replay")
                replay.baseDir = value;
            else
                options.homeDir = value;
        } else {
            return BadArguments("unknown argument " + std::string(argument));
        }
    }

    if (!replay.baseDir.empty()) {
        replay.profilePath = options.profilePath;
        return tools::RunReplay(replay, std::cout, std::cerr);
    }
    if (replay.failOnChange)
        return BadArguments("--fail-on-change needs --replay");

    options.prompt = ::isatty(STDIN_FILENO) == 1;
    InstallSignalHandlers();
    const int status = tools::RunChat(options, std::cin, std::cout, std::cerr);
    return interruptedBy != 0 ? 128 + interruptedBy : status;
}
