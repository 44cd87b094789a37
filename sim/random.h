// The host's random source: scripted values first, then a seeded generator
// of our own (xoshiro128**), so that a seed gives the same sequence on every
// platform and compiler.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace sim {

// The largest seed a person may give (a command's --seed, the page's Seed
// menu): 2^63-1, so that every seed is also a signed 64-bit whole number to
// the readers of the design files.
constexpr uint64_t kMaxSeed = 9223372036854775807u;

// The generator's state for a seed: splitmix64 spreads the seed over the
// four words, which are never all zero.
void SeedState(uint64_t seed, uint32_t state[4]);

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }

  // Starts the generated sequence again from seed. Scripted values stay queued.
  void Seed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  // Queues values that Next answers, in order, before the generator takes over.
  void Script(const std::vector<float>& values) { scripted_.insert(scripted_.end(), values.begin(), values.end()); }

  // The next value, uniform in [0, 1): a multiple of 2^-24.
  float Next() {
    if (!scripted_.empty()) return NextScripted();
    if (taken_ == kBatch) Refill();
    return batch_[taken_++];
  }

 private:
  // Generated values are made kBatch at a time, with the generator's state
  // in registers, and handed out one by one: a run of the filter draws
  // millions, one host call each. The sequence is the same.
  static constexpr uint32_t kBatch = 64;
  void Refill();
  float NextScripted();
  static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

  uint64_t seed_ = 1;
  uint32_t state_[4] = {};
  std::deque<float> scripted_;
  uint32_t taken_ = kBatch;  // values of batch_ handed out
  float batch_[kBatch] = {};
};

}  // namespace sim
