// A hand-over that counts the operations handed to it before it passes each one on. A test that
// needs "the reader is handing a line over now" waits for the count instead of sleeping: once the
// count is up, the reader has passed every check before the hand-over and will deliver.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "irc/handover.h"

namespace testsupport {

class CountingHandOver : public irc::HandOver {
  public:
    explicit CountingHandOver(std::shared_ptr<irc::HandOver> inner) : inner_(std::move(inner)) {}

    bool Run(const std::function<void()>& op) override {
        ++entered_;
        return inner_->Run(op);
    }

    int Entered() const { return entered_; }

    // Waits, without servicing anything, until count operations have been handed over.
    bool WaitForEntered(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (entered_ < count) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

  private:
    std::shared_ptr<irc::HandOver> inner_;
    std::atomic<int> entered_{0};
};

}  // namespace testsupport
