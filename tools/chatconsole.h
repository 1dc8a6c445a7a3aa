// The chat console: a conversation with a knowledge base at the terminal (or through a pipe),
// answered by the robot's own reply code, memory and conversation log, so an author sees what
// users would get, without a network and without the typing delay.
#pragma once

#include <iosfwd>
#include <string>

namespace tools {

struct ChatOptions {
    std::string profilePath;    // the persona and settings; empty: no file, every default
    std::string nick = "user";  // who talks, as typed (UTF-8)
    bool trace = false;         // "# " lines telling how each answer came about
    std::string homeDir;        // memory and logs; empty: a scratch folder, removed at the end
    std::string knowledgeDir;   // the three knowledge files; empty: the current folder
    bool prompt = false;        // "> " before each line read (for a terminal, not a pipe)
};

// Reads lines from in until EOF or "/quit"; each other line is a private message from the nick
// and its answer is one line on out. "/forget" clears the nick's topic memory. A failed reply is
// one "*** " line and the session goes on. Problems with the start (a knowledge file that does not
// load, and so on) go to err. Returns the exit status: 0 after a session, 2 when the profile file
// named does not exist, 1 when the folder for memory and logs cannot be made.
int RunChat(const ChatOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace tools
