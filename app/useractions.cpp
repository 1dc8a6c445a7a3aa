// The operator's actions on one user.
#include "app/useractions.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "app/counttext.h"
#include "app/factsfile.h"
#include "app/keptignores.h"
#include "app/userfiles.h"
#include "engine/usedflags.h"
#include "platform/localtime.h"

namespace app {
namespace {

// Carries out the operator's actions on one user and reports each through the memo callback, file
// errors included. Ignores run in the conversation; the profile's file is a copy that KeepIgnored
// rewrites after each change and RestoreIgnored feeds back. The running list counts milliseconds
// left, while the file holds the end as system-clock seconds, which still mean something after a
// restart.
std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

UserActions::UserActions(AppState& state, Conversation& conversation, Memo memo)
    : state_(state), conversation_(conversation), memo_(std::move(memo)) {}

void UserActions::ForgetTopics(const std::string& nick) {
    try {
        // The folder may not be there yet: loading makes it, as it does for a first message.
        engine::UsedFlags flags;
        LoadUserMemory(state_.BaseDir, nick, flags);
        SaveUserMemory(state_.BaseDir, nick, engine::UsedFlags{});
        SaveUserFacts(state_.BaseDir, nick, engine::UserFacts{});
    } catch (const std::exception& error) {
        memo_("*** Could not forget the topics and facts of " + nick + ": " + error.what());
        return;
    }
    memo_("*** Forgot the topics and facts of " + nick);
}

void UserActions::IgnoreForAnHour(const std::string& nick) {
    // Ignoring comes first because the memo line reports how many waiting answers it dropped.
    const std::size_t dropped = conversation_.IgnoreUser(nick, kIgnoreMs, IgnoreReason::Operator);
    memo_("*** Ignoring " + nick + " for 1 hour, until " + platform::LocalShortTimeIn(kIgnoreMs) +
          (dropped > 0 ? " (" + CountText(dropped, "answer", "answers") + " not sent)"
                       : std::string()));
    KeepIgnored();
}

void UserActions::StopIgnoring(const std::string& nick) {
    if (conversation_.StopIgnoring(nick))
        memo_("*** Listening to " + nick + " again");
    else
        memo_("*** " + nick + " was not ignored");
    KeepIgnored();
}

void UserActions::KeepIgnored() {
    // Without a loaded profile there is no place to keep the list; the ignore itself still runs in
    // the conversation.
    if (state_.CurrentProfile.empty())
        return;
    const std::string path = KeptIgnoresPath(state_.BaseDir, state_.CurrentProfile);
    const std::int64_t now = NowSeconds();
    std::vector<KeptIgnore> kept;
    // The time left is rounded up to whole seconds, so that a kept ignore does not end early: with
    // 1500 ms left at second 1000, (1500 + 999) / 1000 is 2 and the entry ends at 1002.
    for (const IgnoreList::RunningEntry& entry : conversation_.Ignored().RunningNow()) {
        // The robot's own ignores last a minute or so and come back by themselves.
        if (entry.reason == IgnoreReason::Operator)
            kept.push_back({entry.nick, now + (entry.remainingMs + 999) / 1000});
    }
    try {
        // An empty list creates no file, but it does overwrite an existing one; otherwise a user
        // the operator listens to again would be ignored after the next restart.
        if (kept.empty() &&
            platform::KindOf(platform::SystemFileCalls(), path) == platform::PathKind::Missing)
            return;
        WriteKeptIgnores(path, kept);
    } catch (const std::exception& error) {
        memo_("*** Cannot keep the ignored users in " + path + ": " + error.what());
    }
}

void UserActions::RestoreIgnored() {
    if (state_.CurrentProfile.empty())
        return;
    const std::string path = KeptIgnoresPath(state_.BaseDir, state_.CurrentProfile);
    std::vector<KeptIgnore> kept;
    try {
        kept = ReadKeptIgnores(path);
    } catch (const std::exception& error) {
        memo_("*** Cannot read the ignored users from " + path + ": " + error.what());
        return;
    }
    const std::int64_t now = NowSeconds();
    for (const KeptIgnore& entry : kept) {
        // Expired entries are passed over here and stay in the file until KeepIgnored next writes
        // it. A user who is already being ignored keeps the running time and gets no second memo
        // line.
        if (entry.untilSeconds <= now || conversation_.Ignored().IgnoredNow(entry.nick))
            continue;
        // 600 seconds left give 600000 ms. The cap matters when the system clock was set back:
        // 7200 seconds left would give 7200000 ms and become 3600000, which also fits the 32-bit
        // argument below.
        const std::int64_t ms =
            std::min<std::int64_t>((entry.untilSeconds - now) * 1000, kIgnoreMs);
        conversation_.IgnoreUser(entry.nick, static_cast<std::uint32_t>(ms),
                                 IgnoreReason::Operator);
        memo_("*** Ignoring " + entry.nick + " until " + platform::LocalShortTimeIn(ms) +
              " (ignored before the restart)");
    }
}

std::string UserActions::LogToOpen(const std::string& nick, const platform::FileCalls& calls) {
    const std::string path = UserLogPath(state_.BaseDir, nick);
    // The caller gets a path only for a plain file; an empty result means the operator has already
    // been told.
    if (!platform::IsPlainFile(calls, path)) {
        memo_("*** No log of " + nick + " yet (" + path + ")");
        return {};
    }
    return path;
}

void UserActions::LogOpened(const std::string& nick, const std::string& path, bool opened) {
    if (opened)
        memo_("*** Opened the log of " + nick + ": " + path);
    else
        memo_("*** No program could be found to open the log of " + nick +
              "; its path to copy: " + path);
}

}  // namespace app
