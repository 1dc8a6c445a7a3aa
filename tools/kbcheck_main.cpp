// parlom4t-kbcheck [--examples] [DIR]: checks the knowledge base in DIR (default: the current
// folder) and prints every problem, then a summary. Exit status 1 when there is an error, 2 for
// bad usage. With --unknown [FILE] it reports the groups of messages the robot did not
// understand instead.
#include <iostream>
#include <string>
#include <string_view>

#include "spelling/hunspelldictionaries.h"
#include "tools/knowledgecheck.h"
#include "tools/unknownreport.h"

namespace {

// Turns the command line into one of two runs and prints the result. main reads the arguments once
// from left to right, then refuses combinations that do not fit, and only then starts work. With
// --unknown the return value of RunUnknownReport becomes the exit status; otherwise the findings,
// the dictionary note and the summary are printed in that order.
constexpr const char* kUsage =
    "usage: parlom4t-kbcheck [DIR]\n"
    "       parlom4t-kbcheck --examples [DIR]\n"
    "       parlom4t-kbcheck --unknown [FILE] [--top N] [DIR]\n"
    "Checks KeyWords.PM2, Answers.PM2, Reactions.PM2 and Substitutions.PM2 in DIR (default: the\n"
    "current folder).\n"
    "  --examples  also checks that every message of Examples.PM2 reaches only its topic\n"
    "  --unknown   groups the messages of FILE (default: UnknownReply.log) that the robot did not\n"
    "              understand, largest first, with a suggested pattern set against the\n"
    "              knowledge base in DIR\n"
    "  --top N     with --unknown: the number of groups shown (default 20)\n";

}  // namespace

int main(int argc, char** argv) {
    tools::CheckOptions options;
    options.dictionaryFolders = spelling::SystemDictionaryFolders();
    std::string dir;
    // A flag of its own rather than a test for an empty dir, so that a second folder is refused
    // even when the first was given as an empty string.
    bool dirGiven = false;
    bool unknown = false;
    bool topGiven = false;
    tools::UnknownOptions unknownOptions;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cerr << kUsage;
            return 0;
        }
        // An option's test includes its own flag, so a repeated option falls through to the usage
        // error.
        if (argument == "--examples" && !options.examples) {
            options.examples = true;
        } else if (argument == "--unknown" && !unknown) {
            unknown = true;
            // The next argument is taken as FILE unless it starts with "--". So "--unknown kb"
            // reads a log named kb, while "kb --unknown" or "--unknown --top 5 kb" names the
            // folder.
            if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--"))
                unknownOptions.file = argv[++i];
        } else if (argument == "--top" && !topGiven && i + 1 < argc &&
                   tools::ReadGroupCount(argv[i + 1], unknownOptions.top)) {
            // ReadGroupCount has already stored the number in top, so it only has to be skipped
            // here.
            topGiven = true;
            ++i;
        } else if (!dirGiven && !argument.starts_with("--")) {
            // Only two dashes mark an unknown option: "-x" ends up here as a folder name.
            dir = argument;
            dirGiven = true;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    // Checked after the loop because the options may come in either order, such as --top before
    // --unknown.
    if ((unknown && options.examples) || (topGiven && !unknown)) {
        std::cerr << kUsage;
        return 2;
    }
    if (unknown) {
        unknownOptions.knowledgeDir = dir;
        return tools::RunUnknownReport(unknownOptions, std::cout, std::cerr);
    }
    const tools::CheckReport report = tools::CheckKnowledgeBase(dir, options);
    for (const tools::Finding& finding : report.findings)
        std::cout << tools::FormatFinding(finding) << '\n';
    if (!report.dictionaryNote.empty())
        std::cout << "note: " << report.dictionaryNote << '\n';
    std::cout << tools::FormatSummary(report) << '\n';
    // Warnings and notes alone leave the status at 0.
    return report.Count(tools::Severity::Error) > 0 ? 1 : 0;
}
