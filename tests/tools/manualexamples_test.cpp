// Every example of the manual pages, run as a user would type it: the three programs laid out as
// the package installs them (programs in usr/bin, the default knowledge base in
// usr/share/parlom4t), a fresh home folder, and each example block run by the shell in order.
// Only the user service's commands are left out: they need a session's service manager.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/childprocess.h"
#include "tests/support/tempfolder.h"

namespace {

namespace fs = std::filesystem;

struct Example {
    std::string page;
    std::string script;
};

// The blocks between ``` lines, with scdoc's "\\" turned back into the "\" it shows.
std::vector<Example> ExamplesOf(const std::string& page) {
    std::ifstream in(std::string(PARLO_PROJECT_DIR) + "/docs/man/" + page + ".1.scd");
    std::vector<Example> examples;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "```") {
            if (!inside)
                examples.push_back({page, {}});
            inside = !inside;
            continue;
        }
        if (!inside)
            continue;
        std::string shown;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\')
                ++i;
            shown += line[i];
        }
        examples.back().script += shown + "\n";
    }
    return examples;
}

// What each interactive example reads: the wizard's eight answers.
std::string InputFor(const std::string& script) {
    if (script.find("--configure") != std::string::npos)
        return "127.0.0.1\nno\n\nrobbie\n#robbie\n\n\nRobbie\n";
    return "";
}

TEST(ManualExamples, every_example_runs_as_written) {
    testsupport::TempFolder root;
    const fs::path usr = fs::path(root.Path()) / "usr";
    fs::create_directories(usr / "bin");
    fs::create_directories(usr / "share/parlom4t");
    // Copies, not links: the robot finds its default knowledge base beside its own file.
    for (const char* program : {PARLO_ROBOT_PROGRAM, PARLO_KBCHECK_PROGRAM, PARLO_CHAT_PROGRAM})
        fs::copy_file(program, usr / "bin" / fs::path(program).filename());
    for (const char* file :
         {"KeyWords.PM2", "Answers.PM2", "Reactions.PM2", "Examples.PM2", "Substitutions.PM2"})
        fs::copy_file(fs::path(PARLO_DATA_DIR) / file, usr / "share/parlom4t" / file);
    const fs::path home = fs::path(root.Path()) / "home";
    fs::create_directories(home);
    const std::vector<testsupport::EnvironmentVariable> environment = {
        {"HOME", home.string()},
        {"XDG_DATA_HOME", ""},
        {"PATH", (usr / "bin").string() + ":/usr/bin:/bin"},
        {"PASSWORD", "s3cret"},
    };

    int run = 0;
    // The robot's page first: its first start lays out the working folder the others read.
    for (const char* page : {"parlom4t", "parlom4t-kbcheck", "parlom4t-chat"}) {
        for (const Example& example : ExamplesOf(page)) {
            SCOPED_TRACE(example.page + ":\n" + example.script);
            if (example.script.find("systemctl") != std::string::npos)
                continue;
            std::string script = "set -e\n" + example.script;
            // The unknown-message report needs a log to read; a robot that ran would have one.
            if (example.script.find("UnknownReply.log") != std::string::npos) {
                script =
                    "printf 'what is the weather\\r\\n' >> "
                    "~/.local/share/parlom4t/UnknownReply.log\n" +
                    script;
            }
            const testsupport::ProgramResult result = testsupport::RunProgram(
                "/bin/sh", {"-c", script}, home.string(), InputFor(example.script), environment);
            EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
            ++run;
        }
    }
    EXPECT_GE(run, 5);
}

}  // namespace
