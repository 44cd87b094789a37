/*
 * Seeds and runs the generator that Random hands out. Seed fills the state through SeedState, and
 * Refill makes a batch of values from it. NextScripted pops the queued values that Next serves
 * before any generated one.
 */
#include "sim/random.h"

namespace sim {

void SeedState(uint64_t seed, uint32_t state[4]) {
  uint64_t x = seed;
  for (int i = 0; i < 4; i += 2) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    state[i] = static_cast<uint32_t>(z);
    state[i + 1] = static_cast<uint32_t>(z >> 32);
  }
}

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  taken_ = kBatch;  // values made from the old state are dropped
  SeedState(seed, state_);
}

void Random::Refill() {
  uint32_t s0 = state_[0], s1 = state_[1], s2 = state_[2], s3 = state_[3];
  for (float& value : batch_) {
    // NextBits, on locals.
    const uint32_t result = Rotl(s1 * 5, 7) * 9;
    const uint32_t t = s1 << 9;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = Rotl(s3, 11);
    // result >> 8 keeps the top 24 bits, which a float holds exactly, and 2^-24 scales them to k /
    // 2^24 with k below 2^24, so every value is below 1.
    value = static_cast<float>(result >> 8) * 0x1.0p-24f;
  }
  state_[0] = s0, state_[1] = s1, state_[2] = s2, state_[3] = s3;
  taken_ = 0;
}

float Random::NextScripted() {
  const float value = scripted_.front();
  scripted_.pop_front();
  return value;
}

}  // namespace sim
