// Inkscape's effect as live preview runs it on every change of a value:
// the whole program (read the document, generate, write it back), here at
// 10 000 instances (100 symbols a row, 100 rows, jitter on) on a document
// of a few symbols, and, for scale, on one of Inkscape's own symbol
// libraries (130 symbols).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const char* const kFewSymbols = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="210mm" height="297mm" viewBox="0 0 210 297">
  <defs>
    <symbol id="leaf"><path d="M 0,10 C 5,0 15,0 20,10 C 15,20 5,20 0,10 Z" style="fill:#2a7;stroke:#050;stroke-width:0.5"/></symbol>
    <symbol id="drop"><path d="M 5,0 L 10,10 A 5,5 0 1 1 0,10 Z" style="fill:#27c"/></symbol>
    <symbol id="star"><path d="m 10,0 3,7 7,0 -6,4 3,7 -7,-5 -7,5 3,-7 -6,-4 7,0 z" style="fill:#fc2"/></symbol>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="Layer 1" id="layer1"/>
</svg>
)";

constexpr const char* kTenThousand = " --symbols=100 --row_symbols=100 --gap_x=8 --row_gap_y=8 --jitter_x=3 "
                                     "--jitter-angle=20 --random-symbols=true --seed=1 ";

void RunEffect(benchmark::State& state, const std::string& document, const std::string& values) {
  const std::string command = std::string(QUILLANE_COMMAND_PATH) + " inkscape" + values + document + " > /dev/null";
  double best = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the program failed");
      return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (seconds < best) best = seconds;
  }
  state.counters["best_ms"] = best * 1e3;
}

void BM_EffectTenThousandFewSymbols(benchmark::State& state) {
  const std::string path = "/tmp/quillane-bench-" + std::to_string(getpid()) + "-few.svg";
  std::ofstream(path) << kFewSymbols;
  RunEffect(state, path, kTenThousand);
  std::remove(path.c_str());
}

void BM_EffectTenThousandSymbolLibrary(benchmark::State& state) {
  const std::string library = "/usr/share/inkscape/symbols/AigaSymbols.svg";
  if (!std::ifstream(library)) {
    state.SkipWithError("Inkscape's symbol libraries are not installed");
    return;
  }
  RunEffect(state, library, kTenThousand);
}

BENCHMARK(BM_EffectTenThousandFewSymbols)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EffectTenThousandSymbolLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
