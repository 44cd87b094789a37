// Writing a document of a million turned and scaled instances (and the same
// broken into plain artwork) as SVG and as JSON, into a stream that discards.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "counting_buffer.h"
#include "floor.h"
#include "million_document.h"
#include "sim/default_document.h"
#include "sim/document.h"
#include "sim/export_json.h"
#include "sim/export_svg.h"
#include "sim/real_math.h"

namespace {

using bench::CountingBuffer;
using bench::MillionInstances;
constexpr int kInstances = bench::kMillion;

template <void (*Write)(const sim::Document&, std::ostream&, const sim::Design*)>
void BM_Export(benchmark::State& state) {
  const sim::Document& doc = MillionInstances(state.range(0) != 0);
  CountingBuffer buffer;
  std::ostream out(&buffer);
  for (auto _ : state) Write(doc, out, nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(buffer.bytes));
  state.counters["instances_per_second"] =
      benchmark::Counter(kInstances, benchmark::Counter::kIsIterationInvariantRate);
}

// The same bytes written plainly: one large write after another, then
// fsync, as `dd ... conv=fsync` does. Returns the seconds taken.
double PlainWrite(const std::string& path, size_t bytes) {
  static const std::vector<char> chunk(size_t{1} << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 0;
  for (size_t done = 0; done < bytes;) {
    const size_t n = std::min(chunk.size(), bytes - done);
    const ssize_t written = ::write(fd, chunk.data(), n);
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  ::fsync(fd);
  ::close(fd);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

size_t FileSize(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size > 0 ? static_cast<size_t>(size) : 0;
}

void Sync(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The export into a file as the command writes it (whole or not at all),
// made durable with fsync, against a plain write of the same number of bytes.
template <bool (*WriteFile)(const sim::Document&, const std::string&, std::string*, const sim::Design*)>
void BM_ExportFile(benchmark::State& state) {
  const sim::Document& doc = MillionInstances(false);
  const char* folder = std::getenv("TMPDIR");
  const std::string path = std::string(folder ? folder : "/tmp") + "/quillane-bench-export";
  const std::string plainPath = path + ".plain";
  double exportSeconds = 0, plainSeconds = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!WriteFile(doc, path, &error, nullptr)) {
      state.SkipWithError(error.c_str());
      return;
    }
    Sync(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    exportSeconds += seconds;
    state.SetIterationTime(seconds);
    bytes = FileSize(path);
    plainSeconds += PlainWrite(plainPath, bytes);
  }
  std::remove(path.c_str());
  std::remove(plainPath.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["plain_write_ms"] = plainSeconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["x_plain_write"] = plainSeconds > 0 ? exportSeconds / plainSeconds : 0;
  bench::ReportAgainstFloor(state, exportSeconds / static_cast<double>(state.iterations()));
}

BENCHMARK_TEMPLATE(BM_Export, sim::WriteSvg)->Arg(0)->Arg(1)->ArgName("plain")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Export, sim::WriteJson)->Arg(0)->Arg(1)->ArgName("plain")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ExportFile, sim::WriteSvgFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(BM_ExportFile, sim::WriteJsonFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
