// The floor: the generator's work for every slot of the largest run (about
// 4.3 million instances) with no host at all. The random state lives in
// locals, sine and cosine are computed only when the angle changes, and the
// 32-byte records go into fresh memory that may be backed by huge pages. The
// arithmetic is the host's own (the same draws, the same double precision
// products rounded to single precision), so only the host's overhead is left
// out.
#include "floor.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "api/types.h"
#include "record/param_block.h"
#include "record/param_table.h"
#include "sim/random.h"
#include "sim/real_math.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace bench {
namespace {

struct Configuration {
  int32_t slots, slotsPerPass, rows, layers;
};
constexpr Configuration kLargest = {200, 50, 200, 25};

// An art record as the document keeps one: 32 bytes.
struct Record {
  RealMatrix matrix;
  uint32_t symbol;
  uint32_t flags;
};
static_assert(sizeof(Record) == 32);

size_t InstancesOfLargest() {
  size_t total = 0;
  for (int32_t pass = 0; pass <= kLargest.layers; ++pass)
    total += static_cast<size_t>(kLargest.slots + pass * kLargest.slotsPerPass) * kLargest.rows;
  return total;
}

// Fresh memory for count records, huge-page eligible where the system has them.
Record* FreshRecords(size_t count, size_t* bytes) {
  constexpr size_t kHuge = size_t{2} << 20;
  *bytes = (count * sizeof(Record) + kHuge - 1) / kHuge * kHuge;
#if defined(__linux__)
  void* memory = mmap(nullptr, *bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  madvise(memory, *bytes, MADV_HUGEPAGE);
  return static_cast<Record*>(memory);
#else
  return static_cast<Record*>(std::malloc(*bytes));
#endif
}

void Release(Record* records, size_t bytes) {
#if defined(__linux__)
  munmap(records, bytes);
#else
  (void)bytes;
  std::free(records);
#endif
}

// xoshiro128** seeded as sim::Random seeds it, its state in locals.
struct Draws {
  uint32_t s0, s1, s2, s3;
  explicit Draws(uint64_t seed) {
    uint32_t state[4];
    sim::SeedState(seed, state);
    s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
  }
  static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  float Next() {
    const uint32_t result = Rotl(s1 * 5, 7) * 9;
    const uint32_t t = s1 << 9;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = Rotl(s3, 11);
    return static_cast<float>(result >> 8) * 0x1.0p-24f;
  }
};

float Sign(float r) { return r > 0.5f ? -1.0f : 1.0f; }

// One run of the largest configuration at its defaults otherwise; returns
// the number of records written.
size_t FloorRun(Record* out) {
  ParamBlock block;
  WriteParamDefaults(block, nullptr);
  const float scaleStep = block.slot[PageSlot(kSlotSymbolToSymbolScale, 0)].f * 0.01f;
  const float angleStep = sim::DegreeToRadian(block.slot[PageSlot(kSlotSymbolToSymbolAngle, 0)].f);
  const float gapX = block.slot[PageSlot(kSlotGapX, 0)].f, gapY = block.slot[PageSlot(kSlotGapY, 0)].f;
  const float startX = block.slot[PageSlot(kSlotStartX, 0)].f, startY = block.slot[PageSlot(kSlotStartY, 0)].f;
  const float baseScale = block.slot[PageSlot(kSlotSetupScale, 0)].f * 0.01f;
  const float jitterX = block.slot[PageSlot(kSlotJitterX, 0)].f, jitterY = block.slot[PageSlot(kSlotJitterY, 0)].f;
  const float jitterSX = block.slot[PageSlot(kSlotJitterScaleX, 0)].f * 0.01f;
  const float jitterSY = block.slot[PageSlot(kSlotJitterScaleY, 0)].f * 0.01f;
  const float jitterAngle = sim::DegreeToRadian(block.slot[PageSlot(kSlotJitterAngle, 0)].f);

  Draws draws(1);
  Record* next = out;
  float cachedAngle = 0;
  double sine = 0, cosine = 1;
  int32_t slots = kLargest.slots;
  for (int32_t pass = 0; pass <= kLargest.layers; ++pass, slots += kLargest.slotsPerPass) {
    for (int32_t row = 0; row < kLargest.rows; ++row) {
      float x = startX, y = startY + static_cast<float>(row) * gapY;
      float slotScale = 1, slotAngle = 0;
      for (int32_t k = 0; k < slots; ++k) {
        const float s1 = Sign(draws.Next());
        const float sx = draws.Next() * jitterSX * s1 + slotScale * baseScale;
        const float s2 = Sign(draws.Next());
        const float sy = draws.Next() * jitterSY * s2 + slotScale * baseScale;
        const float s3 = Sign(draws.Next());
        const float angle = draws.Next() * jitterAngle * s3 + slotAngle;
        if (angle != cachedAngle) {
          cachedAngle = angle;
          sim::SinCos(angle, &sine, &cosine);
        }
        // The identity scaled, then turned, then moved, as ConcatScale,
        // ConcatRotate and ConcatTranslate round it.
        const double a = static_cast<float>(sx), d = static_cast<float>(sy);
        RealMatrix m;
        m.a = static_cast<Real>(a * cosine);
        m.b = static_cast<Real>(a * sine);
        m.c = static_cast<Real>(-(d * sine));
        m.d = static_cast<Real>(d * cosine);
        const float sv = Sign(draws.Next()), sh = Sign(draws.Next());
        const float ty = draws.Next() * jitterY * sv + y;
        const float tx = draws.Next() * jitterX * sh + x;
        m.tx = tx;
        m.ty = ty;
        *next++ = Record{m, 0, 1};
        x += gapX;
        slotScale *= scaleStep;
        slotAngle += angleStep;
      }
    }
  }
  return static_cast<size_t>(next - out);
}

double OneFloorRun(size_t* instances) {
  size_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  Record* records = FreshRecords(InstancesOfLargest(), &bytes);
  *instances = records ? FloorRun(records) : 0;
  benchmark::DoNotOptimize(records);
  benchmark::ClobberMemory();
  if (records) Release(records, bytes);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Floor(benchmark::State& state) {
  size_t instances = 0;
  for (auto _ : state) {
    const double seconds = OneFloorRun(&instances);
    state.SetIterationTime(seconds);
  }
  state.counters["instances"] = static_cast<double>(instances);
  state.counters["floor_ms"] = FloorSeconds() * 1e3;
  ReportAgainstFloor(state, FloorSeconds());
}

}  // namespace

double FloorSeconds() {
  static const double seconds = [] {
    double best = 1e30;
    size_t instances = 0;
    for (int i = 0; i < 3; ++i) {
      const double t = OneFloorRun(&instances);
      if (t < best) best = t;
    }
    return best;
  }();
  return seconds;
}

void ReportAgainstFloor(benchmark::State& state, double seconds) {
  state.counters["x_floor"] = seconds / FloorSeconds();
}

}  // namespace bench

BENCHMARK(bench::BM_Floor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
