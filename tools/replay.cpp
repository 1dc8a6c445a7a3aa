// The replay of logged conversations and its report.
#include "tools/replay.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>

#include "app/replychoice.h"
#include "app/userfiles.h"
#include "engine/usedflags.h"
#include "platform/error.h"
#include "platform/randomsource.h"
#include "platform/textfile.h"
#include "profiles/profilefile.h"
#include "tools/keywordtopics.h"
#include "tools/terminaltext.h"
#include "tools/tooldictionaries.h"

namespace tools {

namespace {

// Starts the messages written to err; the report on out goes without it.
constexpr const char* kProgram = "parlom4t-chat: ";

// The robot's settings, except that the replay never adds to the unknown-message log: it only
// reads the conversations it replays.
class ReplaySettings : public profiles::SettingsReader {
  public:
    // Keeps a reference, so the wrapped settings must outlive this object.
    explicit ReplaySettings(const profiles::SettingsReader& settings) : settings_(settings) {}
    std::string Read(profiles::Setting setting) const override {
        // Every other setting passes through, so replies are chosen under the same profile as the
        // robot's.
        return setting == profiles::Setting::SaveUnknownReply ? "FALSE" : settings_.Read(setting);
    }

  private:
    const profiles::SettingsReader& settings_;
};

// Draws the topic chosen by the replay instead of a random one; every other draw is the first.
class SteeredRandom : public platform::RandomSource {
  public:
    // pick is an index into the candidates, not a topic number.
    explicit SteeredRandom(int pick) : pick_(pick) {}
    // Seeding makes the next draw the steered one again, so a seed just before the choice of topic
    // does not lose the pick.
    void Seed() override { first_ = true; }
    // The result is kept within range: pick 3 with n = 2 draws 1, and n = 0 gives 0 rather than
    // -1.
    int DrawIndex(int n) override {
        const int draw = first_ ? std::min(pick_, n - 1) : 0;
        first_ = false;
        return std::max(draw, 0);
    }

  private:
    int pick_;
    bool first_ = true;
};

bool Contains(const std::vector<int>& numbers, int number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// One reply through the robot's own code; a reply that fails still tells its topic.
engine::ReplyTrace Reply(const std::string& message, const engine::KnowledgeBase& knowledge,
                         engine::UsedFlags& flags, const profiles::SettingsReader& settings,
                         int pick) {
    // Declared outside the try block so that whatever was recorded before an exception is still
    // returned.
    engine::ReplyTrace trace;
    SteeredRandom random(pick);
    try {
        app::ChooseReply(message, knowledge, flags, settings, std::string(), random, &trace);
    } catch (const std::exception&) {
        // The answer does not matter here, only the topic it was drawn for.
    }
    return trace;
}

// Judges the topic now against where the logged answer came from; now is 0 when no topic was
// reached. With then.topics {3, 7}, a 7 is unchanged, a 5 is a changed topic and a 0 is no longer
// understood. The topics are tested first, so the two list flags count only when no topic is
// known.
ReplayOutcome Compare(const AnswerOrigin& then, int now, bool nowRepeated) {
    if (!then.topics.empty()) {
        if (now == 0)
            return ReplayOutcome::NoLongerUnderstood;
        return Contains(then.topics, now) ? ReplayOutcome::Unchanged : ReplayOutcome::TopicChanged;
    }
    // An answer from the repeat list does not tell its topic, so all that can be compared is
    // whether the reply now is a repeat too.
    if (then.repeatList) {
        if (now == 0)
            return ReplayOutcome::NoLongerUnderstood;
        return nowRepeated ? ReplayOutcome::Unchanged : ReplayOutcome::TopicChanged;
    }
    if (then.noMatchList)
        return now == 0 ? ReplayOutcome::Unchanged : ReplayOutcome::NewlyUnderstood;
    return ReplayOutcome::NotCompared;
}

// Joins the possible topics with " or ", since one answer text may belong to several. It is called
// for changed and lost topics, which Compare reports only with topics or the repeat list set; no
// topics therefore means a repeat.
std::string Then(const AnswerOrigin& then, const KeywordTopics& topics) {
    if (then.topics.empty())
        return "a topic talked about before";
    std::string text;
    for (const int topic : then.topics)
        text += (text.empty() ? "" : " or ") + NumberedTopic(topics, topic);
    return text;
}

// Used for the two outcomes in which Compare has seen a topic other than 0, so there is a topic to
// name.
std::string Now(const ReplayedMessage& message, const KeywordTopics& topics) {
    return NumberedTopic(topics, message.now) +
           (message.nowRepeated ? ", talked about before" : "");
}

struct UserReplay {
    std::string logPath;  // as the report names it
    std::string nick;
    std::vector<ReplayedMessage> messages;
};

// Builds one report line, starting with the log's path and line number so that the message can be
// found again. RunReplay passes just the three outcomes it lists; any other would give the bare
// message.
std::string Describe(const UserReplay& user, const ReplayedMessage& message,
                     const KeywordTopics& topics) {
    std::string text = user.logPath + ":" + std::to_string(message.logged.line) + ": " + user.nick +
                       ": \"" + message.logged.text + "\": ";
    switch (message.outcome) {
        case ReplayOutcome::TopicChanged:
            return text + "then " + Then(message.then, topics) + ", now " + Now(message, topics);
        case ReplayOutcome::NewlyUnderstood:
            return text + "now " + Now(message, topics);
        case ReplayOutcome::NoLongerUnderstood:
            return text + "then " + Then(message.then, topics);
        default:
            return text;
    }
}

// A user is a folder holding a log of the same name, "X/X.log"; other entries are passed over.
// Errors while listing or reading are left to RunReplay, which then gives up the whole replay.
std::vector<UserReplay> ReplayFolder(const std::string& baseDir,
                                     const engine::KnowledgeBase& knowledge,
                                     const profiles::SettingsReader& settings) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(baseDir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() &&
            std::filesystem::is_regular_file(entry.path() / (name + ".log")))
            names.push_back(name);
    }
    // The directory iterator promises no order; sorting keeps reports of the same folder
    // comparable.
    std::sort(names.begin(), names.end());

    const AnswerOrigins origins(knowledge);
    const std::string prefix = platform::FolderPrefix(baseDir);
    std::vector<UserReplay> users;
    for (const std::string& name : names) {
        // The folder carries the escaped nick, while the log lines are matched against the
        // unescaped one.
        UserReplay user{prefix + name + "/" + name + ".log", app::UnescapeNick(name), {}};
        const std::vector<std::string> lines =
            platform::SplitTextLines(platform::ReadFileBytes(user.logPath));
        user.messages =
            ReplayConversation(ReadConversation(lines, user.nick), knowledge, origins, settings);
        users.push_back(std::move(user));
    }
    return users;
}

}  // namespace

// Reads lines of the form "[time] <name> text" and skips the rest. In "[12:00] <Ann> hi" the "] <"
// is found at 6, so rest is "Ann> hi" and, for the nick "Ann", the text is "hi".
std::vector<LoggedMessage> ReadConversation(const std::vector<std::string>& lines,
                                            std::string_view nick) {
    std::vector<LoggedMessage> messages;
    std::size_t waiting = 0;  // the oldest message without an answer
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t open = line.starts_with('[') ? line.find("] <") : std::string::npos;
        if (open == std::string::npos)
            continue;
        const std::string_view rest = std::string_view(line).substr(open + 3);
        // The "> " must follow the nick directly, or a line by "Anna" would pass for one by "Ann".
        if (rest.starts_with(nick) && rest.substr(nick.size()).starts_with("> ")) {
            messages.push_back(
                {static_cast<int>(i + 1), std::string(rest.substr(nick.size() + 2)), {}});
            continue;
        }
        const std::size_t close = rest.find("> ");
        if (close == std::string_view::npos)
            continue;
        // Answers go to messages in order: after two messages in a row, the first answer belongs
        // to the first and the next to the second. An answer with no message waiting is dropped.
        if (waiting < messages.size())
            messages[waiting++].answer = std::string(rest.substr(close + 2));
    }
    return messages;
}

std::vector<ReplayedMessage> ReplayConversation(const std::vector<LoggedMessage>& messages,
                                                const engine::KnowledgeBase& knowledge,
                                                const AnswerOrigins& origins,
                                                const profiles::SettingsReader& settings) {
    const ReplaySettings replaySettings(settings);
    // The memory of used topics starts empty for each conversation and is carried from message to
    // message, so the messages must be replayed in log order.
    engine::UsedFlags flags;
    std::vector<ReplayedMessage> replayed;
    for (const LoggedMessage& message : messages) {
        ReplayedMessage result{message, {}, 0, false, ReplayOutcome::NotCompared};
        // A message without an answer is still replayed below, because its reply can change the
        // memory that later ones depend on.
        if (message.answer)
            result.then = origins.Find(*message.answer);

        // A first reply on a copy of the memory shows the candidates; the real one then picks
        // the topic that answered before when it still can.
        engine::UsedFlags probeFlags = flags;
        const engine::ReplyTrace probe =
            Reply(message.text, knowledge, probeFlags, replaySettings, 0);
        int pick = 0;
        for (std::size_t k = 0; k < probe.kept.size(); ++k) {
            const int topic = probe.kept[k];
            // With candidates {4, 9} and an old answer from topic 9, pick becomes 1. An old repeat
            // names no topic, so the first candidate already marked as used is taken. The marks
            // are read from flags, which the probe has not touched.
            if (Contains(result.then.topics, topic) ||
                (result.then.topics.empty() && result.then.repeatList && flags[topic])) {
                pick = static_cast<int>(k);
                break;
            }
        }
        // This reply works on the real memory, so it must run once per message and after the pick
        // is settled.
        const engine::ReplyTrace trace =
            Reply(message.text, knowledge, flags, replaySettings, pick);
        result.now = trace.group;
        result.nowRepeated = trace.repeated;
        result.outcome = result.then.Known() ? Compare(result.then, result.now, result.nowRepeated)
                                             : ReplayOutcome::NotCompared;
        replayed.push_back(std::move(result));
    }
    return replayed;
}

// Returns 2 when the replay cannot run, 1 when failOnChange is set and an outcome changed, and
// otherwise 0.
int RunReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err) {
    if (!std::filesystem::is_directory(options.baseDir)) {
        err << kProgram << "no folder " << options.baseDir << '\n';
        return 2;
    }
    if (!options.profilePath.empty() && !std::filesystem::is_regular_file(options.profilePath)) {
        err << kProgram << "no profile file " << options.profilePath << '\n';
        return 2;
    }
    engine::KnowledgeBase knowledge;
    knowledge.UseDictionaries(ToolDictionaries());
    try {
        engine::LoadKnowledgeBase(knowledge, options.knowledgeDir);
    } catch (const std::exception& error) {
        // A failed load is reported but does not stop the replay, which goes on with what was
        // loaded.
        err << kProgram << "the knowledge base loads only in part: " << ToTerminal(error.what())
            << " (check the files with parlom4t-kbcheck)\n";
    }
    std::vector<Finding> findings;
    // Read separately to name the topics in the report; the findings gathered on the way are not
    // printed.
    const KeywordTopics topics = ReadKeywordTopics(options.knowledgeDir, findings);
    const profiles::Profile profile(options.profilePath);

    std::vector<UserReplay> users;
    try {
        users = ReplayFolder(options.baseDir, knowledge, profile);
    } catch (const std::exception& error) {
        // Nothing has been written to out by now, so a failed replay leaves no partial report.
        err << kProgram << ToTerminal(error.what()) << '\n';
        return 2;
    }

    struct Section {
        ReplayOutcome outcome;
        const char* title;
        std::size_t count = 0;
    };
    // The order here is the order of the report. Unchanged and uncompared messages have no section
    // and appear just as numbers in the last line.
    std::array<Section, 3> sections{{{ReplayOutcome::TopicChanged, "topic changed"},
                                     {ReplayOutcome::NewlyUnderstood, "newly understood"},
                                     {ReplayOutcome::NoLongerUnderstood, "no longer understood"}}};
    std::size_t total = 0;
    std::size_t notCompared = 0;
    // Counting takes a pass of its own because each heading shows its count before its messages.
    for (const UserReplay& user : users) {
        for (const ReplayedMessage& message : user.messages) {
            ++total;
            notCompared += message.outcome == ReplayOutcome::NotCompared ? 1 : 0;
            for (Section& section : sections)
                section.count += message.outcome == section.outcome ? 1 : 0;
        }
    }
    std::size_t changed = 0;
    for (const Section& section : sections) {
        // A message has one outcome, so the sections never overlap and their counts can be added.
        changed += section.count;
        if (section.count == 0)
            continue;
        out << section.title << " (" << section.count << "):\n";
        for (const UserReplay& user : users)
            for (const ReplayedMessage& message : user.messages)
                if (message.outcome == section.outcome)
                    out << "  " << ToTerminal(Describe(user, message, topics)) << '\n';
    }
    const std::size_t compared = total - notCompared;
    out << "replayed " << total << (total == 1 ? " message" : " messages") << " of " << users.size()
        << (users.size() == 1 ? " user" : " users") << ": ";
    for (const Section& section : sections)
        out << section.count << ' ' << section.title << ", ";
    // With 10 messages, 2 not compared and 3 changed, this prints "unchanged: 5 of 8 (62%)",
    // rounded down. With nothing to compare it prints 100%, which also avoids dividing by zero.
    out << notCompared << " not compared (no answer logged, or its text is in no answer list); "
        << "unchanged: " << compared - changed << " of " << compared << " ("
        << (compared == 0 ? 100 : (compared - changed) * 100 / compared) << "%)\n";
    return options.failOnChange && changed > 0 ? 1 : 0;
}

}  // namespace tools
