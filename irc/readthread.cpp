// The reader's loop. Nothing here touches the connection except through operations handed over
// to the main thread, and those check first that the connection still exists and still wants
// this reader's lines (a stopped reader's lines belong to a connection that was closed).
#include "irc/readthread.h"

#include <thread>

#include "irc/handover.h"

namespace irc {

namespace {

// Ends the loop when the main thread takes no more hand-overs.
struct HandOverGone {};

}  // namespace

TIdIRCReadThread::TIdIRCReadThread(std::shared_ptr<ConnectionLink> link,
                                   std::shared_ptr<Transport> transport,
                                   std::shared_ptr<HandOver> handOver, ReadSettings settings)
    : link_(std::move(link)),
      transport_(std::move(transport)),
      handOver_(std::move(handOver)),
      settings_(settings) {}

void TIdIRCReadThread::Start() {
    std::thread([self = shared_from_this()] { self->Execute(); }).detach();
}

void TIdIRCReadThread::Execute() {
    std::string reason;
    bool tell = true;
    try {
        while (!stopRequested_)
            WorkStep();
    } catch (const HandOverGone&) {
        tell = false;
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "Unknown error.";
    }
    if (tell)
        Finish(reason);
    // The connection may hold this object a little longer; the connection and the hand-over are
    // let go at once.
    transport_.reset();
    handOver_.reset();
}

void TIdIRCReadThread::WorkStep() {
    std::string line = transport_->ReadLine(settings_);
    if (stopRequested_)
        return;
    ReceivedLine = std::move(line);
    bool ran = true;
    try {
        ran = handOver_->Run([this] {
            if (!link_->alive || stopRequested_)
                return;
            link_->connection->LineArrived(this, ReceivedLine);
        });
    } catch (...) {
        // An error while the line was processed ends that line only.
    }
    if (!ran)
        throw HandOverGone();
    transport_->CheckForDisconnect();
}

void TIdIRCReadThread::Finish(const std::string& reason) {
    if (!link_->alive)
        return;  // only a hint here; the operation checks again on the main thread
    try {
        handOver_->Run([this, &reason] {
            if (!link_->alive)
                return;
            link_->connection->ReaderEnded(this, reason);
        });
    } catch (...) {
        // Nothing is left to tell.
    }
}

}  // namespace irc
