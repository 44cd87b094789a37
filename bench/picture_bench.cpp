// Drawing a document of a million turned and scaled instances as a PNG
// image at the default size (4096 pixels on the longer side) and as a PDF
// page written into a stream that discards.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <string>

#include "app/outputs/picture/pdf_writer.h"
#include "app/outputs/picture/png_writer.h"
#include "counting_buffer.h"
#include "million_document.h"
#include "sim/default_document.h"
#include "sim/document.h"
#include "sim/real_math.h"

namespace {

using bench::CountingBuffer;
using bench::MillionInstances;
constexpr int kInstances = bench::kMillion;

void BM_PngOfAMillionInstances(benchmark::State& state) {
  const sim::Document& doc = MillionInstances();
  size_t bytes = 0;
  for (auto _ : state) {
    app::picture::Progress quiet(nullptr, "");
    std::string png, error;
    if (!app::picture::DrawPng(doc, {}, nullptr, quiet, &png, &error)) state.SkipWithError(error.c_str());
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_PngOfAMillionInstances)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PdfOfAMillionInstances(benchmark::State& state) {
  const sim::Document& doc = MillionInstances();
  size_t bytes = 0;
  for (auto _ : state) {
    app::picture::Progress quiet(nullptr, "");
    CountingBuffer buffer;
    std::ostream out(&buffer);
    std::string error;
    if (!app::picture::WritePdf(doc, {}, nullptr, quiet, out, &error)) state.SkipWithError(error.c_str());
    bytes = buffer.bytes;
  }
  state.counters["pdf_bytes_per_instance"] = static_cast<double>(bytes) / kInstances;
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_PdfOfAMillionInstances)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
