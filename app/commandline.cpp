// Reading the command line with QCommandLineParser; the options table below is also the source
// of the usage text.
#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>

#include "platform/cp1252.h"
#include "platform/errorbox.h"
#include "platform/version.h"
#include "profiles/profilefile.h"
#include "profiles/profilestore.h"

namespace app {
namespace {

// Turns the program's arguments into one CommandLine that says what to do, and supplies the texts
// for help, version and refusals. Parsing prints nothing and looks at no file: whatever is wrong
// with the line comes back as a Refuse action with its reason. Whether the named profile can be
// loaded is a separate question, answered by StartProfileProblem. The parser and the usage text
// draw on the same table, so an option added there is both accepted and listed.
struct OptionText {
    const char* name;
    const char* valueName;  // nullptr: a switch
    const char* description;
};

constexpr OptionText kOptions[] = {
    {"profile", "NAME", "Load the profile PROFILES/NAME.ini at start."},
    {"online", nullptr, "Go online once started (needs --profile)."},
    {"headless", nullptr, "Run without a window (needs --profile, implies --online)."},
    {"set", "SECTION/KEY=VALUE",
     "Write one setting; a new profile gets every default (repeatable)."},
    {"show", nullptr, "Print every setting of the profile, secrets as ****."},
    {"password", nullptr, "Read the profile's SASL password from standard input."},
    {"configure", "NAME", "Ask in the terminal for the settings a service needs."},
    {"version", nullptr, "Show the program's name and version."},
    {"help", nullptr, "Show this help."},
};

// The value name decides the kind of option: given one, QCommandLineOption expects a value after
// the option; without one it is a plain switch.
QCommandLineOption MakeOption(const OptionText& text) {
    if (text.valueName == nullptr) {
        return QCommandLineOption(QString::fromLatin1(text.name),
                                  QString::fromLatin1(text.description));
    }
    return QCommandLineOption(QString::fromLatin1(text.name), QString::fromLatin1(text.description),
                              QString::fromLatin1(text.valueName));
}

// Starts from a fresh CommandLine, so nothing read before the error was found travels along with
// the refusal.
CommandLine Refused(std::string why) {
    CommandLine refused;
    refused.action = CommandLine::Action::Refuse;
    refused.refusal = std::move(why);
    return refused;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-profile" is not "--profile": single-dash words would otherwise read as bundled letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionText& text : kOptions) {
        parser.addOption(MakeOption(text));
    }
    // parse(), unlike process(), neither prints nor ends the program; an unknown option or a
    // missing value ends up in errorText().
    if (!parser.parse(arguments)) {
        return Refused(parser.errorText().toStdString());
    }
    CommandLine line;
    if (parser.isSet(QStringLiteral("help"))) {
        line.action = CommandLine::Action::ShowHelp;
        return line;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.action = CommandLine::Action::ShowVersion;
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return Refused("Unexpected argument '" +
                       parser.positionalArguments().first().toStdString() + "'.");
    }
    // Kept apart from the name itself, because "--profile=" sets the option with an empty value;
    // that case gets its own refusal at the end.
    const bool hasProfile = parser.isSet(QStringLiteral("profile"));
    line.profile = platform::ToCp1252(parser.value(QStringLiteral("profile")));
    line.headless = parser.isSet(QStringLiteral("headless"));
    // From here on online is also true for a headless run, so the checks below need to tell the
    // two apart only for their wording.
    line.online = line.headless || parser.isSet(QStringLiteral("online"));
    // The assignments keep the order of the command line. Their SECTION/KEY=VALUE form is not
    // checked here.
    for (const QString& assignment : parser.values(QStringLiteral("set"))) {
        line.assignments.push_back(platform::ToCp1252(assignment));
    }

    // The terminal commands: at most one of them, and not with the options that start the robot.
    struct TerminalCommand {
        const char* option;
        CommandLine::Action action;
    };
    // The order of this table sets the order of names in a refusal: "--show --set A/B=C" is told
    // "--set and --show cannot be combined."
    constexpr TerminalCommand kCommands[] = {
        {"set", CommandLine::Action::SetValues},
        {"show", CommandLine::Action::ShowSettings},
        {"password", CommandLine::Action::ReadPassword},
        {"configure", CommandLine::Action::Configure},
    };
    const TerminalCommand* command = nullptr;
    for (const TerminalCommand& candidate : kCommands) {
        // A repeated --set is met only once here, so it does not clash with itself.
        if (!parser.isSet(QString::fromLatin1(candidate.option))) {
            continue;
        }
        if (command != nullptr) {
            return Refused(std::string("--") + command->option + " and --" + candidate.option +
                           " cannot be combined.");
        }
        command = &candidate;
    }
    if (command != nullptr) {
        const std::string option = std::string("--") + command->option;
        if (line.online) {
            return Refused(option + (line.headless ? " and --headless" : " and --online") +
                           " cannot be combined.");
        }
        if (command->action == CommandLine::Action::Configure) {
            if (hasProfile) {
                return Refused("--configure names its profile itself: drop --profile.");
            }
            // The name takes the place of --profile's value, which is empty here. hasProfile stays
            // false, and as online is false too, the remaining checks let the line pass.
            line.profile = platform::ToCp1252(parser.value(QStringLiteral("configure")));
            if (line.profile.empty()) {
                return Refused("--configure needs a name.");
            }
        } else if (!hasProfile) {
            return Refused(option + " needs --profile.");
        }
        line.action = command->action;
    }
    // Has to come before the --online check: headless has set online as well, and the user would
    // otherwise be told about an option they may not have typed.
    if (!hasProfile && line.headless) {
        return Refused("--headless needs --profile.");
    }
    if (!hasProfile && line.online) {
        return Refused("--online needs --profile.");
    }
    if (hasProfile && line.profile.empty()) {
        return Refused("--profile needs a name.");
    }
    return line;
}

// Goes over the table twice, first to find the widest left column, then to write the rows with
// their descriptions lined up.
std::string UsageText() {
    std::string text =
        "Usage: parlom4t [--profile NAME] [--online] [--headless] [--version] [--help]\n"
        "       parlom4t --profile NAME --set SECTION/KEY=VALUE [--set ...]\n"
        "       parlom4t --profile NAME --show\n"
        "       parlom4t --profile NAME --password\n"
        "       parlom4t --configure NAME\n"
        "Parlo-M4T II, an IRC chat robot.\n\nOptions:\n";
    const auto left = [](const OptionText& option) {
        std::string words = std::string("  --") + option.name;
        if (option.valueName != nullptr) {
            words += std::string(" ") + option.valueName;
        }
        return words;
    };
    std::size_t width = 0;
    for (const OptionText& option : kOptions) {
        // The 2 is the gap before the description. The longest entry, "  --set SECTION/KEY=VALUE",
        // has 25 characters, so every description starts after 27.
        width = std::max(width, left(option).size() + 2);
    }
    for (const OptionText& option : kOptions) {
        std::string words = left(option);
        // Only ever pads, since width is at least two more than the length of any entry.
        words.resize(width, ' ');
        text += words + option.description + "\n";
    }
    return text;
}

std::string VersionText() {
    return std::string(platform::kProgramTitle) + " " + PARLO_VERSION;
}

// Checks the name before a path is built from it, and turns the exception for a refused name into
// text. An empty result means only that the name is accepted and a plain file is there; its
// contents are not read.
std::string StartProfileProblem(const std::string& baseDir, const std::string& name,
                                const platform::FileCalls& calls) {
    try {
        profiles::CheckProfileName(name);
    } catch (const std::exception& error) {
        return "Cannot load the profile '" + name + "': " + platform::ErrorBoxText(error.what());
    }
    const std::string path = profiles::ProfilePath(baseDir, name);
    if (!platform::IsPlainFile(calls, path)) {
        return "Cannot load the profile '" + name + "': there is no file " + path + ".";
    }
    return {};
}

}  // namespace app
