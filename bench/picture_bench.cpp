// Drawing a document of a million turned and scaled instances as a PNG
// image at the default size (4096 pixels on the longer side) and as a PDF
// page written into a stream that discards; and quillane render's pictures
// of the 1.04 million instances of 200 symbols x 200 rows x 26 layers, with
// the built-in symbols and with real icons (gradients and a blur). Each
// figure is reported beside its goal and the floor (see floor.h), measured
// in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>

#include "app/outputs/picture/pdf_writer.h"
#include "app/outputs/picture/png_writer.h"
#include "counting_buffer.h"
#include "floor.h"
#include "million_document.h"
#include "sim/default_document.h"
#include "sim/document.h"
#include "sim/real_math.h"

namespace {

using bench::CountingBuffer;
using bench::MillionInstances;
constexpr int kInstances = bench::kMillion;

// The best time of the PNG, kept for the PDF's figure against it.
double bestPngSeconds = 0;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PngSeconds(const sim::Document& doc, size_t* bytes) {
  app::picture::Progress quiet(nullptr, "");
  std::string png, error;
  const auto start = std::chrono::steady_clock::now();
  if (!app::picture::DrawPng(doc, {}, nullptr, quiet, &png, &error)) return -1;
  const double seconds = Seconds(start);
  *bytes = png.size();
  return seconds;
}

// Goal: about one second.
constexpr double kPngGoalSeconds = 1.0;

void BM_PngOfAMillionInstances(benchmark::State& state) {
  const sim::Document& doc = MillionInstances();
  size_t bytes = 0;
  double best = 1e30;
  for (auto _ : state) {
    const double seconds = PngSeconds(doc, &bytes);
    if (seconds < 0) return state.SkipWithError("the PNG failed");
    state.SetIterationTime(seconds);
    best = std::min(best, seconds);
  }
  bestPngSeconds = best;
  state.counters["png_bytes"] = static_cast<double>(bytes);
  state.counters["goal_ms"] = kPngGoalSeconds * 1e3;
  state.counters["x_goal"] = best / kPngGoalSeconds;
  bench::ReportAgainstFloor(state, best);
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_PngOfAMillionInstances)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Goals: at most twice the PNG's time, at most 20 bytes per instance.
constexpr double kPdfGoalTimesPng = 2.0;
constexpr double kPdfGoalBytesPerInstance = 20;

void BM_PdfOfAMillionInstances(benchmark::State& state) {
  const sim::Document& doc = MillionInstances();
  size_t bytes = 0;
  double best = 1e30;
  for (auto _ : state) {
    app::picture::Progress quiet(nullptr, "");
    CountingBuffer buffer;
    std::ostream out(&buffer);
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    if (!app::picture::WritePdf(doc, {}, nullptr, quiet, out, &error)) return state.SkipWithError(error.c_str());
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    best = std::min(best, seconds);
    bytes = buffer.bytes;
  }
  if (bestPngSeconds <= 0) {
    size_t pngBytes = 0;
    bestPngSeconds = PngSeconds(doc, &pngBytes);
  }
  state.counters["pdf_bytes_per_instance"] = static_cast<double>(bytes) / kInstances;
  state.counters["bytes_goal"] = kPdfGoalBytesPerInstance;
  state.counters["x_png"] = best / bestPngSeconds;
  state.counters["x_png_goal"] = kPdfGoalTimesPng;
  bench::ReportAgainstFloor(state, best);
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_PdfOfAMillionInstances)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// quillane render of 200 symbols x 200 rows x 26 layers (1.04 million
// instances): the SVG alone, then with the PNG, then with the PDF, best of
// two each. Argument 0: the built-in symbols; 1: three of Inkscape's Tango
// icons, which carry gradients and a blurred shadow (skipped where
// Inkscape's files are not installed).
constexpr const char* kIcons = "/usr/share/inkscape/icons/Tango/scalable/actions/";
constexpr double kPngGoalTimesSvg = 4.0;

double RenderSeconds(const std::string& arguments) {
  const std::string command = std::string(QUILLANE_COMMAND_PATH) +
                              " render --seed 1 --set symbols=200 --set row:symbols=200 --set layers=25 " +
                              arguments + " > /dev/null 2>&1";
  double best = 1e30;
  for (int i = 0; i < 2; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    best = std::min(best, Seconds(start));
  }
  return best;
}

void BM_RenderPictures(benchmark::State& state) {
  std::string symbols;
  if (state.range(0) == 1) {
    for (const char* icon : {"transform-scale-vertical", "xml-node-delete", "xml-text-new"}) {
      const std::string path = std::string(kIcons) + icon + ".svg";
      if (!std::filesystem::exists(path)) return state.SkipWithError("Inkscape's Tango icons are not installed");
      symbols += " " + path;
    }
    // Icons of 48 pt on steps of 20 pt: shrunk to fit the steps.
    symbols = "--symbols" + symbols + " --random-symbols --set setup.scale=40";
  }
  const std::string folder = std::filesystem::temp_directory_path().string() + "/quillane-bench-render";
  std::filesystem::create_directories(folder);
  const std::string svg = " -o " + folder + "/r.svg";
  double svgSeconds = 0, pngSeconds = 0, pdfSeconds = 0;
  for (auto _ : state) {
    svgSeconds = RenderSeconds(symbols + svg);
    pngSeconds = RenderSeconds(symbols + svg + " --png " + folder + "/r.png");
    pdfSeconds = RenderSeconds(symbols + svg + " --pdf " + folder + "/r.pdf");
    if (svgSeconds < 0 || pngSeconds < 0 || pdfSeconds < 0) return state.SkipWithError("the command failed");
    state.SetIterationTime(pdfSeconds);
  }
  const double pdfBytes = static_cast<double>(std::filesystem::file_size(folder + "/r.pdf"));
  std::filesystem::remove_all(folder);
  const double pngAdds = std::max(pngSeconds - svgSeconds, 1e-3), pdfAdds = std::max(pdfSeconds - svgSeconds, 0.0);
  state.counters["svg_ms"] = svgSeconds * 1e3;
  state.counters["png_ms"] = pngSeconds * 1e3;
  state.counters["pdf_ms"] = pdfSeconds * 1e3;
  // What the PNG adds against the SVG-only render (goal 4), what the PDF
  // adds against what the PNG adds (goal 2), and the PDF's bytes per
  // instance (goal 20).
  state.counters["png_adds_x_svg"] = pngAdds / svgSeconds;
  state.counters["png_goal"] = kPngGoalTimesSvg;
  state.counters["pdf_adds_x_png"] = pdfAdds / pngAdds;
  state.counters["pdf_goal"] = kPdfGoalTimesPng;
  state.counters["pdf_bytes_per_instance"] = pdfBytes / 1040000;
  state.counters["bytes_goal"] = kPdfGoalBytesPerInstance;
  bench::ReportAgainstFloor(state, svgSeconds);
}
BENCHMARK(BM_RenderPictures)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
