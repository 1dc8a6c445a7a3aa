// Checking a knowledge base the way the robot will read it, before a user meets its faults: what
// would stop the load, topics that fail when they are hit, patterns that can never match, answer
// lists nobody uses and placeholders that are not filled.
#pragma once

#include <string>
#include <vector>

namespace tools {

enum class Severity { Error, Warning, Note };  // notes count as neither

struct Finding {
    std::string file;  // the file's path as the author named the folder, e.g. "data/Answers.PM2"
    int line = 0;      // counted from 1; 0 when the finding concerns the whole file
    Severity severity = Severity::Error;
    std::string text;  // Windows-1252, like the files

    friend bool operator==(const Finding&, const Finding&) = default;
};

struct CheckReport {
    std::vector<Finding> findings;  // by file (keywords, answers, reactions, substitutions,
                                    // examples), then by line
    int topics = 0;                 // keyword groups with at least one pattern
    int answerLists = 0;            // answer lists with at least one answer
    int reactions = 0;              // groups with a reaction text that is not empty
    bool examplesChecked = false;   // the examples file was asked for
    int examples = 0;               // example messages checked
    int examplesOnTopic = 0;        // those that reach only their topic
    // Which dictionaries were asked for and could not be loaded, and the package that brings
    // them; empty when all were loaded or none were asked for.
    std::string dictionaryNote;

    int Count(Severity severity) const;
};

struct CheckOptions {
    // Also run the messages of "Examples.PM2" through the robot's selection (see examplecheck.h);
    // the file must then exist.
    bool examples = false;
    // The folders of the spelling dictionaries (the system's for the program) that the examples
    // are read with and the pattern words are checked against; none: no spelling is checked and
    // the examples are read without typo repair.
    std::vector<std::string> dictionaryFolders;
};

// Reads "KeyWords.PM2", "Answers.PM2", "Reactions.PM2" and, when it exists, "Substitutions.PM2"
// from dir (the current folder when empty) by the robot's own line rules. Unlike the robot, it
// reads on after a line that would stop the load, so that one run shows every problem.
CheckReport CheckKnowledgeBase(const std::string& dir, const CheckOptions& options = {});

// "FILE:LINE: error: text" (or "warning:", "note:"; "FILE: ..." for the whole file), the text as
// UTF-8.
std::string FormatFinding(const Finding& finding);
// "N topics, M answer lists, R reactions: E errors, W warnings", and with the examples checked
// "; examples reaching only their topic: K of X (P%)"
std::string FormatSummary(const CheckReport& report);

}  // namespace tools
