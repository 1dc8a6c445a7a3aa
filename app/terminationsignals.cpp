// The self-pipe for termination signals.
#include "app/terminationsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <utility>

#include "platform/error.h"

namespace app {
namespace {

// Carries a signal's number from the handler through a pipe to the callback. The constructor has
// the pipe, the handler's descriptor and the notifier ready before it installs the handler, and
// the destructor puts the default actions back before it closes the pipe; both orders keep the
// handler away from an unusable descriptor.
constexpr int kSignals[] = {SIGTERM, SIGINT};

// The write end for the handler; a plain int is all it may touch.
volatile sig_atomic_t signalPipeWriteEnd = -1;

extern "C" void WriteSignalNumber(int signalNumber) {
    // The write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipeWriteEnd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // Non-blocking at both ends: a full pipe cannot stall the handler, and an empty one ends
    // Drain's loop instead of hanging the event loop.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw platform::FromErrno(errno);
    }
    signalPipeWriteEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });

    struct sigaction action = {};
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, rather than
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
    signalPipeWriteEnd = -1;
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::Drain() {
    unsigned char byte = 0;
    while (::read(pipe_[0], &byte, 1) == 1) {
        onSignal_(byte);
    }
}

}  // namespace app
