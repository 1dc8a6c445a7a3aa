// The operator's actions on one user, as the memo words them: ignoring says until when and how
// many answers it dropped ("1 answer", "2 answers"), and opening the log says whether a program
// took it or shows the path to copy.
#include "app/useractions.h"

#include <gtest/gtest.h>

#include "platform/localtime.h"
#include "tests/support/manualclock.h"
#include "tests/support/settingsmap.h"
#include "tests/support/tempfolder.h"

namespace {

using profiles::Setting;

// A host that drops whatever it is given and reports a connection, so a Conversation can run
// without a window or a server. The tests look at the memo and the ignore list instead.
class QuietHost : public app::ConversationHost {
  public:
    void AppendMemoLine(const std::string&) override {}
    bool IsConnected() const override { return true; }
    void SendPrivMsg(const std::string&, const std::string&, const std::string&) override {}
    void JoinChannel(const std::string&, const std::string&) override {}
    std::string ChannelPrefixes() const override { return "#&"; }
};

// A real Conversation and UserActions over a temporary folder and a manual clock. Members are
// built in the order declared, so state, host, settings and clock must stay above conversation,
// and conversation and memo above actions.
struct Actions {
    Actions() {
        state.BaseDir = folder.Path();
        state.Knowledge.AddKeyword(3, "hello");
        state.Knowledge.SetReaction(3, "3");
        state.Knowledge.AddAnswer(1, "what?");
        state.Knowledge.AddAnswer(2, "again?");
        state.Knowledge.AddAnswer(3, "hi");
        settings.Set(Setting::CharTime, "100000");  // the answers wait for the whole test
    }
    // Each call leaves one more answer waiting for the nick. The user object lives only for the
    // duration of the call.
    void Ask(const std::string& nick) {
        irc::TIdIRCUser user;
        user.Nick = nick;
        conversation.HandleReceivedLine(&user, "PRIVMSG", "Parlomat :hello");
    }

    testsupport::TempFolder folder;
    testsupport::ManualClock clock;
    testsupport::SettingsMap settings;
    app::AppState state;
    QuietHost host;
    app::Conversation conversation{
        state, host, settings, clock.Timers(), platform::SystemFileCalls(), clock.Ticks()};
    std::vector<std::string> memo;
    app::UserActions actions{state, conversation,
                             [this](const std::string& line) { memo.push_back(line); }};
};

TEST(UserActions, ignoring_says_until_when_and_counts_the_answers_it_dropped) {
    struct Case {
        const char* name;
        int waiting;
        const char* tail;
    };
    const Case cases[] = {
        {"none waiting", 0, ""},
        {"one waiting", 1, " (1 answer not sent)"},
        {"two waiting", 2, " (2 answers not sent)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set per case, so neither waiting answers nor an ignored nick carry over.
        Actions a;
        for (int i = 0; i < c.waiting; ++i)
            a.Ask("ann");
        a.actions.IgnoreForAnHour("ann");
        // Stops the test here if the memo is empty, because the next check indexes its first line.
        ASSERT_EQ(a.memo.size(), 1u);
        EXPECT_EQ(a.memo[0], "*** Ignoring ann for 1 hour, until " +
                                 platform::LocalShortTimeIn(app::UserActions::kIgnoreMs) + c.tail);
        // The nick was ignored as "ann" and is looked up as "ANN", so letter case must not matter.
        EXPECT_TRUE(a.conversation.Ignored().IgnoredNow("ANN"));
    }
}

TEST(UserActions, opening_the_log_says_whether_a_program_took_it) {
    Actions a;
    // The outcome is handed in as the last argument, so no program is started and the path need
    // not exist.
    a.actions.LogOpened("ann", "/base/ann/ann.log", true);
    a.actions.LogOpened("ann", "/base/ann/ann.log", false);
    EXPECT_EQ(a.memo, (std::vector<std::string>{
                          "*** Opened the log of ann: /base/ann/ann.log",
                          "*** No program could be found to open the log of ann; its path to "
                          "copy: /base/ann/ann.log"}));
}

}  // namespace
