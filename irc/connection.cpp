// The connection's life: the opening on a thread of its own with its one report, the reader's
// reports, the writes and the queue, and the two watches carried out on their timers.
#include "irc/connection.h"

#include <mutex>
#include <thread>
#include <utility>

#include "irc/handover.h"
#include "irc/readthread.h"
#include "platform/error.h"

namespace irc {

// One opening. The opener thread fills the outcome and then only hands its report over; the main
// thread reads the outcome after the report has woken it. calledOff is the main thread's own.
struct Connection::OpenTry {
    std::mutex mutex;
    std::optional<OpenOutcome> outcome;
    bool calledOff = false;
};

namespace {

OpenOutcome OpenTransport(Transport& transport, const ConnectTarget& target) {
    OpenOutcome outcome;
    try {
        transport.Open(target.host, target.port, target.boundIp);
        outcome.kind = OpenOutcome::Opened;
        // A look-up too, which may wait as long as the connect.
        if (target.boundIp.empty()) {
            try {
                outcome.localAddress = transport.LocalAddress();
            } catch (...) {
                outcome.localAddressError = std::current_exception();
            }
        }
    } catch (...) {
        outcome.kind = OpenOutcome::Failed;
        outcome.error = std::current_exception();
    }
    return outcome;
}

}  // namespace

Connection::Connection(ConnectionSide& side, TransportFactory makeTransport,
                       std::shared_ptr<HandOver> handOver)
    : side_(side),
      makeTransport_(std::move(makeTransport)),
      handOver_(std::move(handOver)),
      link_(std::make_shared<ConnectionLink>(static_cast<ReaderReports*>(this))) {
    MakeQueue();
}

void Connection::MakeQueue() {
    if (queue_) {
        queue_->SetClock(timers_, ticks_);
    } else {
        SendQueue::Hooks hooks;
        hooks.write = [this](const std::string& line) { SendNow(line); };
        hooks.waitingChanged = [this](std::size_t waiting) { side_.WaitingChanged(waiting); };
        hooks.writeFailed = [this](std::size_t lost) { NoteUnsent(lost); };
        hooks.lineDropped = [this] { droppedNotes_->Count({}); };
        queue_ = std::make_unique<SendQueue>(timers_, ticks_, std::move(hooks));
    }
    // The operator hears of a flood when it starts and then once a minute, however long it lasts.
    droppedNotes_ = std::make_unique<ThrottledNotes>(
        kNoteIntervalMs, timers_, ticks_, [this](const std::string&, std::size_t count) {
            side_.Note(std::to_string(count) + (count == 1 ? " queued line" : " queued lines") +
                       " dropped: more than " + std::to_string(SendQueue::kMaxWaiting) +
                       " waiting");
        });
}

Connection::~Connection() {
    StopWatches();
    // A reader that is still ending must not come back to this object; hand-overs still queued
    // see alive cleared and do nothing.
    if (reader_)
        reader_->Stop();
    if (openTry_ && transport_)
        transport_->Close();
    link_->alive = false;
}

void Connection::SetClock(platform::TimerFactory timers, platform::TickSource ticks) {
    timers_ = std::move(timers);
    ticks_ = std::move(ticks);
    MakeQueue();
}

bool Connection::IsOpen() const {
    return transport_ && transport_->Connected();
}

OpenOutcome Connection::Open(const ConnectTarget& target, TIdIRCEncoding encoding) {
    if (openTry_)
        throw platform::Error("A connection is being opened already.");
    ForgetReader();
    // Nor may the watches over an earlier connection outlive it when this one fails to open.
    StopWatches();
    // The reader reads through a converting view of its own: the connection itself stays shared
    // by the two, and each lets go of it on its own.
    encoding_ = encoding;
    wire_ = makeTransport_();
    transport_ = std::make_shared<EncodingTransport>(wire_, encoding_);
    const auto attempt = std::make_shared<OpenTry>();
    openTry_ = attempt;
    if (!openWait_) {
        // No wait: the opening runs here, and its report is the return.
        attempt->outcome = OpenTransport(*transport_, target);
    } else {
        std::thread([attempt, transport = transport_, target, handOver = handOver_, link = link_,
                     wait = openWait_] {
            OpenOutcome outcome = OpenTransport(*transport, target);
            {
                std::lock_guard lock(attempt->mutex);
                attempt->outcome = std::move(outcome);
            }
            // The report: on the main thread it wakes the one wait for it. Without a main thread
            // to run it, the wait is woken from here.
            bool ran = false;
            try {
                ran = handOver->Run([&link, &wait] {
                    if (link->alive)
                        wait->Wake();
                });
            } catch (...) {
            }
            if (!ran)
                wait->Wake();
        }).detach();
        try {
            openWait_->Wait();
        } catch (...) {
            // The wait must not leave the opening behind with the transport.
            transport_->Close();
            openTry_.reset();
            throw;
        }
    }
    openTry_.reset();
    std::lock_guard lock(attempt->mutex);
    if (attempt->calledOff)
        return {OpenOutcome::CalledOff, nullptr, {}, nullptr};
    return attempt->outcome ? std::move(*attempt->outcome) : OpenOutcome{};
}

void Connection::StartReading(const ReadSettings& settings) {
    if (!IsOpen())
        return;
    auto reader = std::make_shared<TIdIRCReadThread>(
        link_, std::make_shared<EncodingTransport>(wire_, encoding_), handOver_, settings);
    reader_ = reader;
    reader->Start();
}

void Connection::ForgetReader() {
    if (!reader_)
        return;
    // A reader of an earlier connection that is still ending must not hand its last lines or
    // its end to the next one.
    reader_->Stop();
    reader_.reset();
}

void Connection::Close() {
    if (openTry_) {
        std::lock_guard lock(openTry_->mutex);
        openTry_->calledOff = true;  // the close below ends the opening under way
    }
    StopWatches();
    if (reader_)
        reader_->Stop();
    if (transport_)
        transport_->Close();
}

void Connection::SendNow(const std::string& line) {
    // A queued line's turn may come after the connection is gone.
    if (!IsOpen())
        throw platform::Error("Not connected to server.");
    transport_->WriteLine(line);
    if (writeWatch_) {
        Follow(
            writeWatch_->Written(transport_->Backlog(), ticks_()), writeWatchTimer_,
            [this] { WriteWatchWoken(); }, /*keepRunningLook=*/true);
    }
    side_.LineSent(line);
}

void Connection::DropQueued() {
    NoteUnsent(queue_->Clear());
}

void Connection::NoteUnsent(std::size_t count) {
    if (count == 0)
        return;
    side_.Note(std::to_string(count) +
               (count == 1 ? " queued line not sent" : " queued lines not sent"));
}

// ---- the watches

void Connection::StartWatches() {
    // Watched from the first moment: a server that accepts and then never says a word is as
    // dead as one that stops answering later.
    keepAliveTimer_ = timers_();
    writeWatchTimer_ = timers_();
    keepAlive_.emplace();
    writeWatch_.emplace();
    Follow(
        keepAlive_->Started(ticks_()), keepAliveTimer_, [this] { KeepAliveWoken(); }, false);
}

void Connection::StopWatches() {
    keepAlive_.reset();
    writeWatch_.reset();
    keepAliveTimer_.reset();
    writeWatchTimer_.reset();
}

void Connection::Follow(WatchDecision decision, std::unique_ptr<platform::Timer>& timer,
                        const std::function<void()>& woken, bool keepRunningLook) {
    // The timer runs again before the action: the action may end the connection and with it
    // the watch, which then must not be touched.
    if (decision.wakeInMs && !(keepRunningLook && timer->Active()))
        timer->Start(static_cast<std::int32_t>(*decision.wakeInMs), woken);
    switch (decision.action) {
        case WatchAction::None:
            return;
        case WatchAction::SendPing:
            side_.PingDue();
            return;
        case WatchAction::GiveUp: {
            const std::string& note =
                &timer == &keepAliveTimer_ ? KeepAlive::kGiveUpNote : WriteWatch::kGiveUpNote;
            timer->Stop();
            side_.GaveUp(note);
            return;
        }
    }
}

void Connection::KeepAliveWoken() {
    if (keepAlive_)
        Follow(
            keepAlive_->Woken(ticks_()), keepAliveTimer_, [this] { KeepAliveWoken(); }, false);
}

void Connection::WriteWatchWoken() {
    if (!writeWatch_)
        return;
    const WriteBacklog backlog = transport_ ? transport_->Backlog() : WriteBacklog{};
    Follow(
        writeWatch_->Woken(backlog, ticks_()), writeWatchTimer_, [this] { WriteWatchWoken(); },
        false);
}

void Connection::PongHeard() {
    if (keepAlive_)
        keepAlive_->Answered(ticks_());
}

std::optional<std::uint32_t> Connection::LagMs() const {
    return keepAlive_ ? keepAlive_->LagMs() : std::nullopt;
}

std::string Connection::TlsProtocol() const {
    return transport_ ? transport_->TlsProtocol() : std::string();
}

// ---- the reader's reports

void Connection::LineArrived(const TIdIRCReadThread* reader, const std::string& line) {
    if (reader != reader_.get())
        return;  // an older reader, replaced or stopped
    if (keepAlive_)
        keepAlive_->Heard(ticks_());  // an empty line is a sign of life too
    side_.LineReceived(line);
}

void Connection::ReaderEnded(const TIdIRCReadThread* reader, const std::string& why) {
    if (reader != reader_.get())
        return;
    // A stop that Close asked for is no news to the side.
    const bool tell = !reader->StopRequested();
    reader_.reset();
    if (!tell)
        return;
    // Nothing more is read on this connection, so nothing is left to watch or to write to: a
    // reader that ended on a line too long ends the connection too, rather than leaving the
    // backlog to a watch.
    StopWatches();
    if (transport_)
        transport_->Close();
    side_.Ended(why);
}

}  // namespace irc
