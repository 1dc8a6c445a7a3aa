// SIGTERM and SIGINT turned into a call on the event loop's thread. The handler only writes one
// byte to a pipe (all a signal handler may safely do); a socket notifier on the pipe's other end
// runs the callback when the loop next looks.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace app {

class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    // Needs the application object. One instance at a time.
    explicit TerminationSignals(std::function<void(int signalNumber)> onSignal,
                                QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    void Drain();

    std::function<void(int)> onSignal_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace app
