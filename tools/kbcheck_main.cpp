// parlom4t-kbcheck [--examples] [DIR]: checks the knowledge base in DIR (default: the current
// folder) and prints every problem, then a summary. Exit status 1 when there is an error, 2 for
// bad usage.
#include <iostream>
#include <string>
#include <string_view>

#include "tools/knowledgecheck.h"

namespace {

constexpr const char* kUsage =
    "usage: parlom4t-kbcheck [DIR]\n"
    "       parlom4t-kbcheck --examples [DIR]\n"
    "Checks KeyWords.PM2, Answers.PM2 and Reactions.PM2 in DIR (default: the current folder).\n"
    "  --examples  also checks that every message of Examples.PM2 reaches only its topic\n";

}  // namespace

int main(int argc, char** argv) {
    tools::CheckOptions options;
    std::string dir;
    bool dirGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cerr << kUsage;
            return 0;
        }
        if (argument == "--examples" && !options.examples) {
            options.examples = true;
        } else if (!dirGiven && !argument.starts_with("--")) {
            dir = argument;
            dirGiven = true;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    const tools::CheckReport report = tools::CheckKnowledgeBase(dir, options);
    for (const tools::Finding& finding : report.findings)
        std::cout << tools::FormatFinding(finding) << '\n';
    std::cout << tools::FormatSummary(report) << '\n';
    return report.Count(tools::Severity::Error) > 0 ? 1 : 0;
}
