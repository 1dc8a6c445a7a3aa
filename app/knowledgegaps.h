// What a knowledge base that did not load whole costs. Loading stops at the first file that fails,
// so that file and every one read after it are missing; the robot still answers with what was
// loaded, and a reply that fails because of a missing file is told by its cause rather than by
// the bare conversion error it raises.
#pragma once

#include <string>
#include <vector>

#include "engine/knowledgebase.h"
#include "engine/replyselection.h"

namespace app {

// The files (by name) a load that failed at failedPath (the file's name, with or without its
// folder) left out, in the order they are read: that file and the ones after it. Nothing for a
// file the loader does not read.
std::vector<std::string> FilesNotLoaded(const std::string& failedPath);

// Why the reply traced in trace failed, when files missing from the knowledge base explain it:
// "no reaction for group 3: Reactions.PM2 was not loaded", "no answer in list 7: Answers.PM2 was
// not loaded". Empty when they do not.
std::string ReplyGapCause(const engine::ReplyTrace& trace, const engine::KnowledgeBase& knowledge,
                          const std::vector<std::string>& notLoaded);

}  // namespace app
