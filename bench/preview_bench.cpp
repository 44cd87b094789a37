// The preview cycle: the parameter dialog is open with Preview on, and the
// user changes a value; the plug-in takes the last preview away and makes a
// new one. Timed per change, at 10, 10 000 and about 4.3 million instances.
// Also the whole command for the largest run: `quillane run` of start-up,
// the four param lines, go and shut-down, best of three.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "floor.h"
#include "record/param_block.h"
#include "record/param_table.h"
#include "sim/host.h"
#include "sim/stored_record.h"
#include "sim/user_actions.h"

namespace {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

constexpr int32_t kCancel = 2, kJitterX = 11;

// Changes the horizontal jitter back and forth once per benchmark
// iteration, then cancels the dialog (which takes the preview away).
class ChangingUser : public sim::DialogDriver {
 public:
  explicit ChangingUser(benchmark::State& state) : state_(state) {}
  std::optional<sim::UserAction> Next(const sim::DialogModel&, sim::Host&) override {
    const auto now = std::chrono::steady_clock::now();
    if (started_) {
      const double seconds = std::chrono::duration<double>(now - last_).count();
      state_.SetIterationTime(seconds);
      total_ += seconds;
    }
    if (!state_.KeepRunning()) return sim::UserAction{sim::UserAction::Kind::kClick, kCancel, 0};
    started_ = true;
    flip_ = !flip_;
    last_ = std::chrono::steady_clock::now();
    return sim::UserAction{sim::UserAction::Kind::kSet, kJitterX, flip_ ? 1.0 : 0.0};
  }
  double total() const { return total_; }

 private:
  benchmark::State& state_;
  bool started_ = false, flip_ = false;
  double total_ = 0;
  std::chrono::steady_clock::time_point last_;
};

void BM_PreviewChange(benchmark::State& state) {
  NullBuffer discard;
  std::ostream out(&discard);
  sim::Host host(out);
  std::string error;
  if (!host.LoadModule(QUILLANE_MODULE_PATH, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  host.Startup();
  ParamBlock& block = sim::StoredRecord(host);
  const int64_t slots = state.range(0), rows = state.range(1), layers = state.range(2);
  block.slot[PageSlot(kSlotSymbols, 0)].i = static_cast<int32_t>(slots);
  block.slot[PageSlot(kSlotSymbols, 1)].i = layers > 0 ? 50 : 0;
  block.slot[PageSlot(kSlotSymbols, 2)].i = static_cast<int32_t>(rows);
  block.slot[kSlotLayers].i = static_cast<int32_t>(layers);
  block.slot[kSlotPreview].i = 1;

  ChangingUser user(state);
  host.dialogs().SetDriver(&user);
  size_t instances = 0;
  host.Filter();  // opens the dialog, previews, then the user's changes
  host.dialogs().SetDriver(nullptr);
  instances = static_cast<size_t>(state.range(3));
  host.Shutdown();
  state.counters["instances"] = static_cast<double>(instances);
  if (state.iterations() > 0) bench::ReportAgainstFloor(state, user.total() / static_cast<double>(state.iterations()));
}

// {slots per row, rows, layer passes, instances made}
BENCHMARK(BM_PreviewChange)->Args({10, 1, 0, 10})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewChange)->Args({100, 100, 0, 10000})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewChange)
    ->Args({200, 200, 25, 4290000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The whole command, as a user runs it, for the largest run.
void BM_CommandLargest(benchmark::State& state) {
  const std::string command =
      std::string("printf 'startup\\nparam symbols 200\\nparam symbols@1 50\\nparam symbols@2 200\\n"
                  "param layers 25\\ngo\\nshutdown\\n' | ") +
      QUILLANE_COMMAND_PATH + " run --seed 1 - > /dev/null";
  double best = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the command failed");
      return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (seconds < best) best = seconds;
  }
  state.counters["best_ms"] = best * 1e3;
  bench::ReportAgainstFloor(state, best);
}

BENCHMARK(BM_CommandLargest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
