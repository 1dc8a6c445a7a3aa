// parlom4t-kbcheck [DIR]: checks the knowledge base in DIR (default: the current folder) and
// prints every problem, then a summary. Exit status 1 when there is an error, 2 for bad usage.
#include <cstring>
#include <iostream>

#include "tools/knowledgecheck.h"

int main(int argc, char** argv) {
    if (argc > 2 ||
        (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
        std::cerr << "usage: parlom4t-kbcheck [DIR]\n"
                     "Checks KeyWords.PM2, Answers.PM2 and Reactions.PM2 in DIR (default: the "
                     "current folder).\n";
        return argc > 2 ? 2 : 0;
    }
    const tools::CheckReport report = tools::CheckKnowledgeBase(argc == 2 ? argv[1] : "");
    for (const tools::Finding& finding : report.findings)
        std::cout << tools::FormatFinding(finding) << '\n';
    std::cout << tools::FormatSummary(report) << '\n';
    return report.Count(tools::Severity::Error) > 0 ? 1 : 0;
}
