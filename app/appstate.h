// The program-wide state: made once by the program entry and handed to the windows. Touched only
// on the user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "engine/knowledgebase.h"
#include "engine/usedflags.h"

namespace app {

struct AppState {
    std::string BaseDir;         // the working directory at start + "/"
    std::string CurrentProfile;  // empty: no profile loaded
    engine::KnowledgeBase Knowledge;
    engine::UsedFlags UsedFlags;
    // The knowledge files a failed load left out (see app/knowledgegaps.h); empty when whole.
    std::vector<std::string> KnowledgeNotLoaded;
};

}  // namespace app
