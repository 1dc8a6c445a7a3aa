// The terminal commands over the profile file layer: the value rules of profiles/settingvalues.h,
// the profile store's name rule and the password file. Texts from the profile are Windows-1252;
// what goes to the terminal is UTF-8.
#include "app/profilecommands.h"

#include <exception>
#include <iostream>
#include <iterator>
#include <optional>
#include <utility>
#include <variant>

#include "app/commandline.h"
#include "app/terminalinput.h"
#include "platform/asciicase.h"
#include "platform/utf8.h"
#include "profiles/profilefile.h"
#include "profiles/profilestore.h"
#include "profiles/secretfile.h"
#include "profiles/settingvalues.h"

namespace app {
namespace {

using profiles::Setting;
using Assignment = std::pair<Setting, std::string>;

constexpr const char* kProgram = "parlom4t: ";
constexpr const char* kPasswordName = "IRC/SaslPassword";

std::string Terminal(const std::string& cp1252) {
    return platform::Cp1252ToUtf8(cp1252);
}

std::string AllSettingNames() {
    std::string names;
    for (const profiles::SettingKey& key : profiles::kSettingKeys) {
        names += (names.empty() ? "" : ", ") + profiles::SettingName(key.setting);
    }
    return names;
}

std::string RefusedValue(Setting setting, const std::string& value) {
    return profiles::SettingName(setting) + ": '" + Terminal(value) +
           "' is refused; accepted: " + profiles::AcceptedValues(setting) + ".";
}

// The assignment as a setting and its value, or the reason it is refused.
std::variant<Assignment, std::string> ParseAssignment(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        return "--set takes SECTION/KEY=VALUE, not '" + Terminal(text) + "'.";
    }
    const std::string name = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    const std::optional<Setting> setting = profiles::FindSetting(name);
    if (!setting) {
        // A password on the command line would stand in the shell's history and in the list of
        // processes for anybody to read.
        if (platform::SameNameAscii(name, kPasswordName)) {
            return std::string(
                "The SASL password is not set with --set: use --password, "
                "which reads it from standard input.");
        }
        return "There is no setting '" + Terminal(name) + "'; the settings are " +
               AllSettingNames() + ".";
    }
    if (!profiles::AcceptsValue(*setting, value)) {
        return RefusedValue(*setting, value);
    }
    return Assignment{*setting, value};
}

// The name rule of the profile store, as a refusal text; empty when the name is accepted.
std::string NameProblem(const std::string& name) {
    try {
        profiles::CheckProfileName(name);
    } catch (const std::exception& error) {
        return "Cannot use the profile name '" + Terminal(name) + "': " + error.what() + ".";
    }
    return {};
}

// Writes the values into the profile, making it first with every default written out when it
// does not exist, so that a new profile file shows every key it may hold.
void WriteValues(const std::string& baseDir, const std::string& name,
                 const std::vector<Assignment>& values, std::ostream& out) {
    profiles::Profile profile(baseDir, name);
    if (!profiles::ProfileExists(baseDir, name)) {
        profiles::CreateProfile(baseDir, name);
        for (const profiles::SettingKey& key : profiles::kSettingKeys) {
            profile.Write(key.setting, key.defaultValue);
        }
        out << "Created " << Terminal(profile.Path()) << " with every default.\n";
    }
    for (const Assignment& value : values) {
        profile.Write(value.first, value.second);
    }
}

// Runs a step that writes files; a failure is reported and gives exit status 1.
template <class Step>
int Writing(std::ostream& err, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        err << kProgram << Terminal(error.what()) << "\n";
        return 1;
    }
    return 0;
}

// The wizard's questions, in the order they are asked: always all of them, always in this order,
// so that answers piped in by a script land on the question they were written for.
struct Question {
    Setting setting;
    const char* prompt;
    bool yesOrNo = false;  // a switch, answered yes or no as well as TRUE or FALSE
};
constexpr Question kQuestions[] = {
    {Setting::Server, "IRC server"},
    {Setting::TLS, "Use TLS (yes or no)", true},
    {Setting::Port, "Port"},
    {Setting::NickName, "Nick"},
    {Setting::CommandChannel, "Command channel"},
    {Setting::SaslAccount, "SASL account (empty: no login)"},
    // The password question follows the account (see ConfigureProfile).
    {Setting::Name, "The persona's name"},
};
// The password is asked right after the account, whether or not there is one.
constexpr std::size_t kPasswordAfter = 5;
constexpr std::size_t kQuestionCount = std::size(kQuestions) + 1;

// yes and no are what people type at a question; the profile keeps the switch's own words.
std::string SwitchWord(const std::string& answer) {
    const std::string word = platform::LowerAscii(answer);
    if (word == "y" || word == "yes" || word == "true") {
        return "TRUE";
    }
    if (word == "n" || word == "no" || word == "false") {
        return "FALSE";
    }
    return answer;
}

// What one question got: an answer, the end of the input, or an answer that is refused.
struct Answer {
    enum class Kind { Value, EndOfInput, Refused } kind;
    std::string text;  // the value, or the refusal
};

// One question. A person at a terminal is asked again after a refused answer; a script is not,
// since its next line was meant for the next question.
Answer Ask(const Question& question, const std::string& current, std::istream& in,
           std::ostream& out, bool askAgain) {
    for (;;) {
        out << question.prompt << " [" << Terminal(current) << "]: " << std::flush;
        std::string answer;
        if (!ReadAnswerLine(in, answer)) {
            out << "\n";
            return {Answer::Kind::EndOfInput, {}};
        }
        if (answer.empty()) {
            return {Answer::Kind::Value, current};
        }
        std::string value = platform::Utf8OrCp1252ToCp1252(answer);
        if (question.yesOrNo) {
            value = SwitchWord(value);
        }
        if (profiles::AcceptsValue(question.setting, value)) {
            return {Answer::Kind::Value, value};
        }
        if (!askAgain) {
            return {Answer::Kind::Refused, RefusedValue(question.setting, value)};
        }
        out << "  " << RefusedValue(question.setting, value) << "\n";
    }
}

std::string Unfinished(std::size_t unanswered) {
    return "configuration not finished: " + std::to_string(unanswered) +
           (unanswered == 1 ? " question" : " questions") + " unanswered; nothing was written.";
}

}  // namespace

int SetProfileValues(const std::string& baseDir, const std::string& name,
                     const std::vector<std::string>& assignments, std::ostream& out,
                     std::ostream& err) {
    if (const std::string problem = NameProblem(name); !problem.empty()) {
        err << kProgram << problem << "\n";
        return 2;
    }
    std::vector<Assignment> values;
    for (const std::string& text : assignments) {
        auto parsed = ParseAssignment(text);
        if (const auto* refusal = std::get_if<std::string>(&parsed)) {
            err << kProgram << *refusal << "\nNothing was written.\n";
            return 2;
        }
        values.push_back(std::get<Assignment>(std::move(parsed)));
    }
    return Writing(err, [&] { WriteValues(baseDir, name, values, out); });
}

int ShowProfile(const std::string& baseDir, const std::string& name, std::ostream& out,
                std::ostream& err) {
    if (const std::string problem = StartProfileProblem(baseDir, name); !problem.empty()) {
        err << kProgram << Terminal(problem) << "\n";
        return 2;
    }
    const profiles::Profile profile(baseDir, name);
    for (const profiles::SettingKey& key : profiles::kSettingKeys) {
        const std::string value = profile.Read(key.setting);
        out << profiles::SettingName(key.setting) << "=" << Terminal(value);
        // A value edited by hand that --set and the options dialog would refuse: the robot takes
        // its default or stops at it, and the operator should see which.
        if (!profiles::AcceptsValue(key.setting, value)) {
            out << "    # refused: accepted: " << profiles::AcceptedValues(key.setting);
        }
        out << "\n";
        if (key.setting == Setting::SaslAccount) {
            // Whether a password is saved, never the password, not even its length.
            std::string password;
            try {
                password = profiles::ReadSecret(baseDir, name);
            } catch (const std::exception& error) {
                err << kProgram << Terminal(error.what()) << "\n";
                password = "?";  // there is a file, only it cannot be used
            }
            out << kPasswordName << "=" << (password.empty() ? "" : "****") << "\n";
        }
    }
    return 0;
}

int ReadProfilePassword(const std::string& baseDir, const std::string& name, std::istream& in,
                        std::ostream& out, std::ostream& err) {
    if (const std::string problem = StartProfileProblem(baseDir, name); !problem.empty()) {
        err << kProgram << Terminal(problem) << "\n";
        return 2;
    }
    if (InputIsTerminal()) {
        err << "SASL password for the profile '" << Terminal(name) << "': " << std::flush;
    }
    std::string password;
    if (!ReadHiddenLine(in, password)) {
        err << kProgram << "No password on standard input; nothing was written.\n";
        return 2;
    }
    return Writing(err, [&] {
        profiles::WriteSecret(baseDir, name, password);
        if (password.empty()) {
            out << "Removed the SASL password of the profile '" << Terminal(name) << "'.\n";
        } else {
            out << "Saved the SASL password in " << Terminal(profiles::SecretPath(baseDir, name))
                << ", readable by you alone.\n";
        }
    });
}

int ConfigureProfile(const std::string& baseDir, const std::string& name, std::istream& in,
                     std::ostream& out, std::ostream& err) {
    if (const std::string problem = NameProblem(name); !problem.empty()) {
        err << kProgram << problem << "\n";
        return 2;
    }
    const profiles::Profile current(baseDir, name);
    out << "Setting up the profile '" << Terminal(name) << "' in " << Terminal(current.Path())
        << ". An empty answer keeps the value in brackets.\n";
    const bool askAgain = &in == &std::cin && InputIsTerminal();
    std::vector<Assignment> values;
    std::string password;
    bool tls = false;
    std::size_t asked = 0;
    for (std::size_t i = 0; i < std::size(kQuestions); ++i) {
        const Question& question = kQuestions[i];
        std::string fallback = current.Read(question.setting);
        // Servers take TLS on 6697; the plain-text port would fail the handshake.
        if (question.setting == Setting::Port && tls && fallback == "6667") {
            fallback = "6697";
        }
        const Answer answer = Ask(question, fallback, in, out, askAgain);
        if (answer.kind == Answer::Kind::EndOfInput) {
            err << kProgram << Unfinished(kQuestionCount - asked) << "\n";
            return 2;
        }
        if (answer.kind == Answer::Kind::Refused) {
            err << kProgram << answer.text << "\nNothing was written.\n";
            return 2;
        }
        ++asked;
        values.emplace_back(question.setting, answer.text);
        tls = tls || (question.setting == Setting::TLS && answer.text == "TRUE");
        if (i != kPasswordAfter) {
            continue;
        }
        // Asked with or without an account, so that the questions after it never move.
        const bool account = !answer.text.empty();
        out << (account ? "SASL password (empty: keep the saved one): "
                        : "SASL password (does not apply without an account: "
                          "give an empty line): ")
            << std::flush;
        std::string typed;
        if (!ReadHiddenLine(in, typed)) {
            out << "\n";
            err << kProgram << Unfinished(kQuestionCount - asked) << "\n";
            return 2;
        }
        ++asked;
        if (account) {
            password = typed;
        } else if (!typed.empty()) {
            out << "  ignored: there is no SASL account to log in with\n";
        }
    }
    const int status = Writing(err, [&] {
        WriteValues(baseDir, name, values, out);
        if (!password.empty()) {
            profiles::WriteSecret(baseDir, name, password);
        }
    });
    if (status != 0) {
        return status;
    }
    out << "Saved. Start the robot as a service with:\n"
        << "  systemctl --user enable --now parlom4t@" << Terminal(name) << "\n";
    return 0;
}

}  // namespace app
