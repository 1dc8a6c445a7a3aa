// Line-by-line reading of a knowledge-format file, on the loader's own line splitter and number
// rules, so that the checkers see exactly the entries the robot sees.
#include "tools/entryscan.h"

#include "platform/error.h"
#include "platform/textfile.h"
#include "platform/wholenumber.h"

namespace tools {

namespace {

// A line the robot ignores because it lacks " = ", although its author meant an entry: a number
// first, then an equals sign without a blank on each side ("5=hello", "5 =hello").
void WarnIfEntryWasMeant(const std::string& path, int line, std::string_view text,
                         std::vector<Finding>& findings) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::size_t numberEnd = text.find_first_of(" \t=");
    if (!platform::TryParseWholeNumber(text.substr(0, numberEnd)))
        return;
    findings.push_back(
        {path, line, Severity::Warning,
         "line is ignored: an entry needs \" = \" with a blank on each side of \"=\""});
}

}  // namespace

std::optional<std::vector<std::string>> ReadFileLines(const std::string& path,
                                                      std::string_view unreadable,
                                                      std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    try {
        platform::TextReader reader(path);
        std::string line;
        while (reader.ReadLine(line))
            lines.push_back(line);
    } catch (const platform::Error& error) {
        findings.push_back(
            {path, 0, Severity::Error, std::string(error.what()) + std::string(unreadable)});
        return std::nullopt;
    }
    return lines;
}

bool ForEachEntry(const std::string& path, std::string_view unreadable,
                  std::vector<Finding>& findings,
                  const std::function<void(int, const engine::KnowledgeLine&)>& onEntry) {
    const auto read = ReadFileLines(path, unreadable, findings);
    if (!read)
        return false;
    const std::vector<std::string>& lines = *read;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i + 1);
        if (const auto entry = engine::SplitKnowledgeLine(lines[i]))
            onEntry(lineNumber, *entry);
        else
            WarnIfEntryWasMeant(path, lineNumber, lines[i], findings);
    }
    return true;
}

std::optional<int> TableNumber(const std::string& path, int line, std::string_view text,
                               std::string_view consequence, std::vector<Finding>& findings) {
    try {
        return engine::ReadTableNumber(text);
    } catch (const platform::Error& error) {
        findings.push_back(
            {path, line, Severity::Error, std::string(error.what()) + std::string(consequence)});
        return std::nullopt;
    }
}

}  // namespace tools
