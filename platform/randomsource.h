// Random draws behind a seam, so that tests can fix every draw: reply selection takes its
// choices from one, the reconnect waits their random shift.
#pragma once

#include <cstdint>

namespace platform {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // Starts a new sequence; reply selection calls it at the start of every reply.
    virtual void Seed() = 0;
    // A whole number from 0 to n - 1, each equally likely; 0 when n is 0 or less.
    virtual int DrawIndex(int n) = 0;
};

// The program's source: seeded from the low 32 bits of a high-resolution clock. Cheap to seed,
// since it is seeded for every reply.
class ClockRandom : public RandomSource {
  public:
    void Seed() override;
    int DrawIndex(int n) override;

    // For reproducible runs (benchmarks, tests of the source itself).
    void SeedWith(std::uint32_t seed) { state_ = seed; }

  private:
    std::uint64_t Next();
    std::uint64_t state_ = 0;
};

}  // namespace platform
