// Reading one file of the knowledge-file line format for the checkers: every entry with the line
// it stands on, and findings for lines the robot would refuse or silently ignore.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/knowledgeline.h"
#include "tools/knowledgecheck.h"

namespace tools {

// Calls onEntry(line number, entry) for every line that holds an entry and warns of lines the
// robot ignores although they look like an entry ("5=hello"). When the file cannot be read it adds
// an error, the reading error's text followed by unreadable, and returns false.
bool ForEachEntry(const std::string& path, std::string_view unreadable,
                  std::vector<Finding>& findings,
                  const std::function<void(int, const engine::KnowledgeLine&)>& onEntry);

// The lines of the file at path; nothing, and an error whose text is the reading error's text
// followed by unreadable, when it cannot be read.
std::optional<std::vector<std::string>> ReadFileLines(const std::string& path,
                                                      std::string_view unreadable,
                                                      std::vector<Finding>& findings);

// The table number of an entry, from 1 to 1000; nothing, and an error whose text ends in
// consequence, when it is not one.
std::optional<int> TableNumber(const std::string& path, int line, std::string_view text,
                               std::string_view consequence, std::vector<Finding>& findings);

}  // namespace tools
