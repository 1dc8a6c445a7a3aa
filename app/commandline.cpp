// Reading the command line with QCommandLineParser; the options table below is also the source
// of the usage text.
#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <filesystem>

#include "platform/cp1252.h"
#include "platform/errorbox.h"
#include "platform/version.h"
#include "profiles/profilefile.h"
#include "profiles/profilestore.h"

namespace app {
namespace {

struct OptionText {
    const char* name;
    const char* valueName;  // nullptr: a switch
    const char* description;
};

constexpr OptionText kOptions[] = {
    {"profile", "NAME", "Load the profile PROFILES/NAME.ini at start."},
    {"online", nullptr, "Go online once started (needs --profile)."},
    {"headless", nullptr, "Run without a window (needs --profile, implies --online)."},
    {"version", nullptr, "Show the program's name and version."},
    {"help", nullptr, "Show this help."},
};

QCommandLineOption MakeOption(const OptionText& text) {
    if (text.valueName == nullptr) {
        return QCommandLineOption(QString::fromLatin1(text.name),
                                  QString::fromLatin1(text.description));
    }
    return QCommandLineOption(QString::fromLatin1(text.name), QString::fromLatin1(text.description),
                              QString::fromLatin1(text.valueName));
}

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
    const bool hasProfile = parser.isSet(QStringLiteral("profile"));
    line.profile = platform::ToCp1252(parser.value(QStringLiteral("profile")));
    line.headless = parser.isSet(QStringLiteral("headless"));
    line.online = line.headless || parser.isSet(QStringLiteral("online"));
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

std::string UsageText() {
    std::string text =
        "Usage: parlom4t [--profile NAME] [--online] [--headless] [--version] [--help]\n"
        "Parlo-M4T II, an IRC chat robot.\n\nOptions:\n";
    for (const OptionText& option : kOptions) {
        std::string left = std::string("  --") + option.name;
        if (option.valueName != nullptr) {
            left += std::string(" ") + option.valueName;
        }
        left.resize(18, ' ');
        text += left + option.description + "\n";
    }
    return text;
}

std::string VersionText() {
    return std::string(platform::kProgramTitle) + " " + PARLO_VERSION;
}

std::string StartProfileProblem(const std::string& baseDir, const std::string& name) {
    try {
        profiles::CheckProfileName(name);
    } catch (const std::exception& error) {
        return "Cannot load the profile '" + name + "': " + platform::ErrorBoxText(error.what());
    }
    const std::string path = profiles::ProfilePath(baseDir, name);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        return "Cannot load the profile '" + name + "': there is no file " + path + ".";
    }
    return {};
}

}  // namespace app
