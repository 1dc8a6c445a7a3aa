// Time run by hand for unit tests: a tick source and timers that fire only when the test advances
// the clock, in the order of their deadlines (equal deadlines in the order they were started).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tickcount.h"
#include "platform/timer.h"

namespace testsupport {

class ManualClock {
  public:
    ManualClock() : state_(std::make_shared<State>()) {}

    std::uint32_t Now() const { return state_->now; }
    platform::TickSource Ticks() const {
        return [state = state_] { return state->now; };
    }
    platform::TimerFactory Timers() const {
        return [state = state_]() -> std::unique_ptr<platform::Timer> {
            return std::make_unique<ManualTimer>(state);
        };
    }
    // Moves the clock forward by ms, firing every timer that comes due on the way at its own
    // moment; a timer started by a firing timer fires too when its deadline lies within ms.
    void Advance(std::uint32_t ms) {
        const std::uint64_t end = state_->now64 + ms;
        while (true) {
            Entry* next = nullptr;
            for (Entry* entry : state_->running) {
                if (entry->deadline <= end &&
                    (next == nullptr || entry->deadline < next->deadline ||
                     (entry->deadline == next->deadline && entry->order < next->order))) {
                    next = entry;
                }
            }
            if (next == nullptr) {
                break;
            }
            SetNow(next->deadline);
            next->Fire();
        }
        SetNow(end);
    }
    // The number of timers waiting to fire.
    std::size_t Pending() const { return state_->running.size(); }

  private:
    struct Entry;
    struct State {
        std::uint64_t now64 = 0;
        std::uint32_t now = 0;
        std::uint64_t started = 0;
        std::vector<Entry*> running;
        void Remove(Entry* entry) { std::erase(running, entry); }
    };
    struct Entry {
        std::uint64_t deadline = 0;
        std::uint64_t order = 0;
        std::function<void()> onTimeout;
        std::shared_ptr<State> state;
        void Fire() {
            state->Remove(this);
            std::function<void()> call = std::move(onTimeout);
            onTimeout = nullptr;
            if (call) {
                call();
            }
        }
    };
    class ManualTimer final : public platform::Timer {
      public:
        explicit ManualTimer(std::shared_ptr<State> state) { entry_.state = std::move(state); }
        ~ManualTimer() override { entry_.state->Remove(&entry_); }
        void Start(std::int32_t ms, std::function<void()> onTimeout) override {
            State& s = *entry_.state;
            s.Remove(&entry_);
            entry_.deadline = s.now64 + static_cast<std::uint64_t>(ms > 0 ? ms : 0);
            entry_.order = s.started++;
            entry_.onTimeout = std::move(onTimeout);
            s.running.push_back(&entry_);
        }
        void Stop() override {
            entry_.state->Remove(&entry_);
            entry_.onTimeout = nullptr;
        }
        bool Active() const override {
            const auto& running = entry_.state->running;
            return std::find(running.begin(), running.end(), &entry_) != running.end();
        }

      private:
        Entry entry_;
    };

    void SetNow(std::uint64_t value) {
        state_->now64 = value;
        state_->now = static_cast<std::uint32_t>(value);
    }

    std::shared_ptr<State> state_;
};

}  // namespace testsupport
