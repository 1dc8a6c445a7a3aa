// The chat console's session: start-up, the line loop and the two commands.
#include "tools/chatconsole.h"

#include <exception>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/factsfile.h"
#include "app/knowledgegaps.h"
#include "app/privatereply.h"
#include "app/replytrace.h"
#include "app/userfiles.h"
#include "engine/knowledgebase.h"
#include "engine/knowledgerules.h"
#include "engine/replyselection.h"
#include "engine/usedflags.h"
#include "platform/error.h"
#include "platform/textfile.h"
#include "profiles/profilefile.h"
#include "spelling/hunspelldictionaries.h"
#include "tools/chathome.h"
#include "tools/terminaltext.h"

namespace tools {

namespace {

constexpr const char* kProgram = "parlom4t-chat: ";

// One conversation between the author, under one nick, and the knowledge base. Everything the
// robot does for a private message happens here in the robot's order, minus the network and the
// typing delay: memory, reply, memory saved, both log lines, the answer.
class ChatSession {
  public:
    ChatSession(const engine::KnowledgeBase& knowledge, const std::vector<std::string>& notLoaded,
                const profiles::Profile& profile, std::string baseDir, std::string nick, bool trace,
                std::ostream& out)
        : knowledge_(knowledge),
          notLoaded_(notLoaded),
          profile_(profile),
          baseDir_(std::move(baseDir)),
          nick_(std::move(nick)),
          trace_(trace),
          out_(out) {}

    void Answer(const std::string& message) {
        engine::ReplyTrace trace;
        try {
            std::string answer;
            try {
                // Traced also to tell a reply that a missing file cost by its cause.
                answer =
                    app::ReplyWithMemory(knowledge_, flags_, profile_, baseDir_, nick_, message,
                                         trace_ || !notLoaded_.empty() ? &trace : nullptr);
            } catch (const platform::Error&) {
                // Whatever the reply found before it failed explains the failure.
                PrintTrace(message, trace);
                const std::string cause = app::ReplyGapCause(trace, knowledge_, notLoaded_);
                if (cause.empty())
                    throw;
                throw platform::Error(cause);
            } catch (...) {
                PrintTrace(message, trace);
                throw;
            }
            PrintTrace(message, trace);

            platform::TextWriter log = app::OpenUserLog(baseDir_, nick_);
            log.WriteLine(app::ConversationLogLine(nick_, message));
            log.WriteLine(
                app::ConversationLogLine(profile_.Read(profiles::Setting::NickName), answer));
            log.Close();

            out_ << ToTerminal(answer) << '\n';
        } catch (const std::exception& error) {
            out_ << "*** " << ToTerminal(error.what()) << '\n';
        }
    }

    void Forget() {
        try {
            // Loading first makes the user's folder when this nick has not talked yet.
            app::LoadUserMemory(baseDir_, nick_, flags_);
            flags_.Clear();
            app::SaveUserMemory(baseDir_, nick_, flags_);
            app::SaveUserFacts(baseDir_, nick_, engine::UserFacts{});
            out_ << "(forgot every topic and fact of " << ToTerminal(nick_) << ")\n";
        } catch (const std::exception& error) {
            out_ << "*** " << ToTerminal(error.what()) << '\n';
        }
    }

  private:
    void PrintTrace(const std::string& message, const engine::ReplyTrace& trace) {
        if (!trace_)
            return;
        for (const std::string& line : app::TraceLines(message, trace))
            out_ << ToTerminal(line) << '\n';
    }

    const engine::KnowledgeBase& knowledge_;
    const std::vector<std::string>& notLoaded_;
    const profiles::Profile& profile_;
    const std::string baseDir_;
    const std::string nick_;
    const bool trace_;
    std::ostream& out_;
    engine::UsedFlags flags_;
};

// A file of the knowledge folder dir (empty: the current folder) by its full path, as the
// operator needs it to find the file.
std::string FullPath(const std::string& dir, const std::string& file) {
    return std::filesystem::absolute(platform::FolderPrefix(dir) + file)
        .lexically_normal()
        .string();
}

// The knowledge base as far as it loads. The robot starts with a partly loaded base too, so the
// author should meet the same answers here, told why some are missing.
// Returns the files it could not load (see app::FilesNotLoaded).
std::vector<std::string> LoadKnowledge(engine::KnowledgeBase& knowledge, const std::string& dir,
                                       std::ostream& err) {
    std::string reading;
    try {
        engine::LoadKnowledgeBase(knowledge, dir, &reading);
        return {};
    } catch (const std::exception& error) {
        err << kProgram << FullPath(dir, reading) << ": " << ToTerminal(error.what())
            << "; going on with what was loaded (check the files with parlom4t-kbcheck)\n";
        return app::FilesNotLoaded(reading);
    }
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

int RunChat(const ChatOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    // A profile named on the command line that is not there is a typing mistake: talking to the
    // default persona instead would only mislead.
    if (!options.profilePath.empty() && !std::filesystem::is_regular_file(options.profilePath)) {
        err << kProgram << "no profile file " << options.profilePath << '\n';
        return 2;
    }

    std::optional<ChatHome> home;
    try {
        home.emplace(options.homeDir.empty() ? ChatHome::Scratch()
                                             : ChatHome::Kept(options.homeDir));
    } catch (const std::exception& error) {
        err << kProgram << error.what() << '\n';
        return 1;
    }

    // Without a keyword file there is no knowledge base here at all: every answer would be an
    // error, so the author learns at once that the folder is the wrong one.
    const std::string keywords = FullPath(options.knowledgeDir, engine::kKeywordFile);
    if (!std::filesystem::is_regular_file(keywords)) {
        err << kProgram << "no knowledge base here: " << keywords
            << " is missing (start parlom4t-chat in a folder with " << engine::kKeywordFile << ", "
            << engine::kAnswerFile << " and " << engine::kReactionFile << ")\n";
        return 1;
    }
    engine::KnowledgeBase knowledge;
    // Typos are mended only where the dictionaries tell them from words; the author learns
    // which are missing.
    knowledge.UseDictionaries(std::make_shared<spelling::HunspellShelf>(
        [&err](const std::string& note) { err << kProgram << ToTerminal(note) << '\n'; }));
    const std::vector<std::string> notLoaded = LoadKnowledge(knowledge, options.knowledgeDir, err);

    // An empty path names no file, so every setting reads as its default.
    const profiles::Profile profile(options.profilePath);
    const std::string nick = FromTerminal(options.nick);
    ChatSession session(knowledge, notLoaded, profile, home->BaseDir(), nick, options.trace, out);

    if (options.prompt)
        out << "(talking as " << options.nick
            << "; /forget clears the topics and facts, /quit ends)\n";
    std::string line;
    while (true) {
        if (options.prompt)
            out << "> " << std::flush;
        if (!std::getline(in, line))
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;

        if (line.front() == '/') {
            const std::string_view command = WithoutTrailingBlanks(line);
            if (command == "/quit")
                break;
            if (command == "/forget")
                session.Forget();
            else
                out << "(unknown command " << command << ": /forget or /quit)\n";
        } else {
            session.Answer(FromTerminal(line));
        }
        // Someone reading the answers through a pipe gets each one as soon as it is given; when
        // nobody reads any more, there is nobody to answer.
        out.flush();
        if (!out)
            break;
    }
    if (options.prompt && !in)
        out << '\n';  // the shell's prompt after Ctrl-D starts on a line of its own
    out.flush();
    return 0;
}

}  // namespace tools
