// The causes of replies that a partly loaded knowledge base cannot give.
#include "app/knowledgegaps.h"

#include <algorithm>
#include <array>

#include "engine/knowledgerules.h"

namespace app {
namespace {

// Finds which knowledge files a stopped load left out, and whether one of them explains a failed
// reply. The list from FilesNotLoaded has the form ReplyGapCause expects, and names must match the
// engine's constants exactly.
bool Missing(const std::vector<std::string>& notLoaded, const char* file) {
    return std::find(notLoaded.begin(), notLoaded.end(), file) != notLoaded.end();
}

}  // namespace

std::vector<std::string> FilesNotLoaded(const std::string& failedPath) {
    // The loader names the file with the folder it was read from, if any.
    const std::string failedFile = failedPath.substr(failedPath.rfind('/') + 1);
    // The order of LoadKnowledgeBase.
    static constexpr std::array<const char*, 4> kOrder = {engine::kKeywordFile, engine::kAnswerFile,
                                                          engine::kReactionFile,
                                                          engine::kSubstitutionFile};
    std::vector<std::string> files;
    for (const char* file : kOrder) {
        // Once the failed file is in, the list is no longer empty, so the later ones follow: a
        // failure at the third file gives the third and fourth. An unknown name matches nothing
        // and leaves it empty.
        if (!files.empty() || failedFile == file)
            files.emplace_back(file);
    }
    return files;
}

std::string ReplyGapCause(const engine::ReplyTrace& trace, const engine::KnowledgeBase& knowledge,
                          const std::vector<std::string>& notLoaded) {
    if (notLoaded.empty())
        return {};
    // The reactions file is blamed only if the trace reached no answer list and the group really
    // has no reaction.
    if (trace.group != 0 && !trace.repeated && trace.lists.empty() &&
        knowledge.Reaction(trace.group).empty() && Missing(notLoaded, engine::kReactionFile)) {
        return "no reaction for group " + std::to_string(trace.group) + ": " +
               engine::kReactionFile + " was not loaded";
    }
    // Only the last list traced counts, and its number is checked before its answers are looked
    // up.
    if (!trace.lists.empty() && engine::IsTableNumber(trace.lists.back()) &&
        knowledge.Answers(trace.lists.back()).empty() && Missing(notLoaded, engine::kAnswerFile)) {
        return "no answer in list " + std::to_string(trace.lists.back()) + ": " +
               engine::kAnswerFile + " was not loaded";
    }
    return {};
}

}  // namespace app
