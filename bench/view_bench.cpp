// The dialog page's picture of a document of a million instances: the
// compact list of its art made once per change, then the art of a view
// made from it at every zoom and pan (the whole document fitted into a
// canvas of 1280 x 720 pixels, where the instances are dots, and a view
// zoomed in on a corner, where they come whole).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialog/page_state.h"
#include "million_document.h"

namespace {

using bench::MillionInstances;

void BM_CompactArt(benchmark::State& state) {
  const sim::Document& doc = MillionInstances();
  double frame[4];
  size_t count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(app::dialog::CompactArt(doc, frame, &count));
  state.counters["instances_per_second"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompactArt)->Unit(benchmark::kMillisecond);

// range(0): 0 the fitted view, 1 zoomed in on the corner.
void BM_ViewArt(benchmark::State& state) {
  const sim::Document& doc = MillionInstances();
  double frame[4];
  size_t count = 0;
  const std::string compact = app::dialog::CompactArt(doc, frame, &count);
  const std::vector<sim::Bounds> centred = app::dialog::CentredBounds(doc);
  const double width = frame[2] - frame[0], height = frame[3] - frame[1];
  app::dialog::ArtView view{frame[0], frame[3], std::min(1280 / width, 720 / height), 1280, 720};
  if (state.range(0) == 1) view.scale *= 40;
  app::dialog::ViewArtCounts counts;
  size_t bytes = 0;
  for (auto _ : state) bytes = app::dialog::ViewArt(compact, centred, view, &counts).size();
  state.counters["records"] = static_cast<double>(counts.records);
  state.counters["dots"] = static_cast<double>(counts.dots);
  state.counters["bytes_sent"] = static_cast<double>(bytes);
  state.counters["instances_per_second"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ViewArt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
