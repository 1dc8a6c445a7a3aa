// One shelf per folder list for the run of a tool.
#include "tools/tooldictionaries.h"

#include <map>

namespace tools {

std::shared_ptr<spelling::HunspellShelf> ToolDictionaries(const std::vector<std::string>& folders) {
    static std::map<std::vector<std::string>, std::shared_ptr<spelling::HunspellShelf>> shelves;
    std::shared_ptr<spelling::HunspellShelf>& shelf = shelves[folders];
    if (!shelf)
        shelf = std::make_shared<spelling::HunspellShelf>(spelling::HunspellShelf::Note{}, folders);
    return shelf;
}

}  // namespace tools
