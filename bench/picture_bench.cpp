// Drawing a document of a million turned and scaled instances as a PNG
// image at the default size (4096 pixels on the longer side) and as a PDF
// page written into a stream that discards.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <string>

#include "app/picture/pdf_writer.h"
#include "app/picture/png_writer.h"
#include "sim/default_document.h"
#include "counting_buffer.h"
#include "sim/document.h"
#include "sim/real_math.h"

namespace {

using bench::CountingBuffer;

constexpr int kInstances = 1000000;

const sim::Document& MillionInstances() {
  static sim::Document doc;
  if (doc.liveArtCount() == 0) {
    sim::LoadDefaultDocument(doc);
    for (int k = 0; k < kInstances; ++k) {
      uint32_t art;
      doc.NewInstance(static_cast<uint32_t>(k % 6), {0, 0}, &art);
      RealMatrix m;
      doc.GetMatrix(art, &m);
      sim::ConcatScale(m, 1.0f + static_cast<float>(k % 7) * 0.1f, 0.9f);
      sim::ConcatRotate(m, static_cast<float>(k) * 0.001f);
      sim::ConcatTranslate(m, static_cast<float>(k % 1000) * 20.5f, static_cast<float>(k / 1000) * 19.25f);
      doc.SetMatrix(art, m);
    }
  }
  return doc;
}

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
