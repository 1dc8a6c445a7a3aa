// The spelling dictionaries the authors' tools read messages with, as the robot does: opened once
// per program run and folder list, since opening them takes a good part of a second.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "spelling/hunspelldictionaries.h"

namespace tools {

// The shelf for the dictionaries in folders (the system's dictionary folders for the programs);
// the same shelf for the same folders all through the run.
std::shared_ptr<spelling::HunspellShelf> ToolDictionaries(
    const std::vector<std::string>& folders = spelling::SystemDictionaryFolders());

}  // namespace tools
