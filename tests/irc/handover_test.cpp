// The hand-over through the Qt event loop: operations run on the main thread while the caller
// waits, errors come back to the caller, and a client destroyed while a line waits for the main
// thread is never reached by it.
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "irc/handover.h"
#include "irc/idirc.h"
#include "platform/error.h"
#include "tests/support/countinghandover.h"
#include "tests/support/faketransport.h"
#include "tests/support/processevents.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ProcessEventsUntil;

// The application object for this program's Qt tests; made once, on the test's thread.
QCoreApplication& App() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "test_irc";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    return *QCoreApplication::instance();
}

TEST(QtHandOver, runs_the_operation_on_the_main_thread_while_the_caller_waits) {
    App();
    auto handOver = irc::MakeMainThreadHandOver();
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    bool finishedBeforeReturn = false;
    auto caller = std::async(std::launch::async, [&] {
        bool done = false;
        const bool ran = handOver->Run([&] {
            ranOn = std::this_thread::get_id();
            std::this_thread::sleep_for(20ms);
            done = true;
        });
        finishedBeforeReturn = done;
        return ran;
    });
    // Nothing runs until the main thread services its queue.
    EXPECT_EQ(caller.wait_for(50ms), std::future_status::timeout);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return caller.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_TRUE(caller.get());
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_TRUE(finishedBeforeReturn);
}

TEST(QtHandOver, raises_the_operations_error_again_in_the_caller) {
    App();
    auto handOver = irc::MakeMainThreadHandOver();
    auto caller = std::async(std::launch::async, [&]() -> std::string {
        try {
            handOver->Run([] { throw platform::Error("Unable to write to x.log"); });
        } catch (const platform::Error& error) {
            return error.what();
        }
        return "no error";
    });
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return caller.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_EQ(caller.get(), "Unable to write to x.log");
}

TEST(QtHandOver, on_the_main_thread_runs_at_once) {
    App();
    auto handOver = irc::MakeMainThreadHandOver();
    int runs = 0;
    EXPECT_TRUE(handOver->Run([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_THROW(handOver->Run([] { throw platform::Error("x"); }), platform::Error);
}

TEST(QtHandOver, lines_arriving_during_connect_are_processed_after_it_returned) {
    App();
    testsupport::FakeNetwork network;
    std::vector<std::string> log;
    {
        auto handOver =
            std::make_shared<testsupport::CountingHandOver>(irc::MakeMainThreadHandOver());
        irc::TIdIRC client(network.Factory(), handOver);
        client.Events.OnReceive = [&](irc::TIdIRC&, const std::string& line) {
            log.push_back("received " + line);
        };
        client.Events.OnConnect = [&](irc::TIdIRC&) {
            log.push_back("connect");
            network.Last()->FeedLine("NOTICE AUTH :*** Looking up your hostname");
        };
        // The last line of the connect is sent after the reader started: hold the connect there
        // until the reader is handing the line over, so the line surely arrived during it.
        bool handedOverDuringConnect = false;
        client.Events.OnSend = [&](irc::TIdIRC&, const std::string& line) {
            if (line.rfind("USER ", 0) == 0)
                handedOverDuringConnect = handOver->WaitForEntered(1);
        };
        client.ConnectToServer();
        EXPECT_TRUE(handedOverDuringConnect);
        log.push_back("returned");
        ASSERT_TRUE(ProcessEventsUntil([&] { return log.size() == 3; }));
    }
    EXPECT_EQ(log,
              (std::vector<std::string>{"connect", "returned",
                                        "received NOTICE AUTH :*** Looking up your hostname"}));
}

TEST(QtHandOver, a_line_pending_when_the_client_is_destroyed_does_not_reach_it) {
    App();
    testsupport::FakeNetwork network;
    int calls = 0;
    auto handOver = std::make_shared<testsupport::CountingHandOver>(irc::MakeMainThreadHandOver());
    auto client = std::make_unique<irc::TIdIRC>(network.Factory(), handOver);
    client->Events.OnReceive = [&](irc::TIdIRC&, const std::string&) { ++calls; };
    client->Events.OnReaderEnded = [&](irc::TIdIRC&, const std::string&) { ++calls; };
    client->ConnectToServer();
    network.Last()->FeedLine("PING :late");
    ASSERT_TRUE(handOver->WaitForEntered(1));  // the reader now waits in the hand-over
    client.reset();
    // The queued line is delivered now, to a client that is gone; the reader then ends.
    EXPECT_TRUE(ProcessEventsUntil([&] { return network.Last()->ReaderEnded(); }));
    EXPECT_EQ(calls, 0);
}

TEST(QtHandOver, the_owner_hears_when_the_reader_ends) {
    App();
    testsupport::FakeNetwork network;
    std::vector<std::string> ended;
    irc::TIdIRC client(network.Factory(), irc::MakeMainThreadHandOver());
    client.Events.OnReaderEnded = [&](irc::TIdIRC& c, const std::string& reason) {
        ended.push_back(reason + (c.ReaderThread() == nullptr ? " (forgotten)" : " (held)"));
    };
    client.ConnectToServer();
    network.Last()->ServerClose();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, (std::vector<std::string>{"Connection Closed Gracefully. (forgotten)"}));
}

}  // namespace
