// Cost of one private message through the robot's core as the window runs it: the line handled by
// the client and the conversation handler, its answer sent, the event loop run until the answer
// went out. Arg 0 is the robot without a window (nothing follows the conversations); Arg 1 has
// the conversations list, its model and its view shown, as the main window has them, and the event
// loop paints whatever the list asks for. The difference is the window's share of a message.
// Twenty users write in turn, as in the load test.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "app/conversationsview.h"
#include "app/robot.h"
#include "bench/robotfolder.h"
#include "tests/support/faketransport.h"

namespace {

constexpr int kUsers = 20;

QApplication& WindowApplication() {
    static int argc = 1;
    static char name[] = "bench_app_conversationwindow";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

class QuietFrontEnd : public app::RobotFrontEnd {
  public:
    void AppendMemoLine(const std::string&) override {}
    void ClearMemo() override {}
    void EnableConnectionButtons(bool, bool) override {}
    void ShowErrorNote(const std::string&) override {}
};

void MessageThroughTheCore(benchmark::State& state) {
    WindowApplication();
    benchsupport::RobotFolder folder;
    folder.Set(profiles::Setting::FloodMessages, "0");
    folder.Set(profiles::Setting::SendInterval, "0");
    folder.Set(profiles::Setting::Server, "127.0.0.1");
    testsupport::FakeNetwork network;
    QuietFrontEnd frontEnd;
    app::Robot robot(folder.state, frontEnd, folder.settings, network.Factory());
    std::int64_t sent = 0;
    robot.IRCClient.Events.OnSend = [&sent](irc::TIdIRC&, const std::string& line) {
        if (line.rfind("PRIVMSG ", 0) == 0)
            ++sent;
    };
    std::unique_ptr<app::TConversationsPanel> panel;
    if (state.range(0) == 1) {
        robot.FollowConversations();
        panel = std::make_unique<app::TConversationsPanel>(robot);
        panel->resize(400, 300);
        panel->show();
    }
    robot.GoOnline();
    if (!robot.IsConnected()) {
        state.SkipWithError("the robot did not connect");
        return;
    }
    if (panel)
        panel->List()->setCurrentIndex(panel->List()->model()->index(0, 0));

    std::vector<std::string> lines;
    for (int u = 0; u < kUsers; ++u)
        lines.push_back(":user" + std::to_string(u) +
                        "!u@host PRIVMSG Parlomat :tell me about word");
    std::size_t next = 0;
    int topic = 3;
    std::int64_t expected = 0;
    for (auto _ : state) {
        robot.IRCClient.ProcessReceivedLine(lines[next] + std::to_string(topic) + " other1");
        ++expected;
        while (sent < expected)
            QCoreApplication::processEvents();
        if (++next == lines.size()) {
            next = 0;
            topic = topic == 100 ? 3 : topic + 1;
        }
    }
    // What the list still has to show is shown before the end.
    QCoreApplication::processEvents();
    state.counters["users"] = static_cast<double>(robot.Conversations().Size());
    state.SetItemsProcessed(state.iterations());
    panel.reset();
    robot.CloseRequest();
}
BENCHMARK(MessageThroughTheCore)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
