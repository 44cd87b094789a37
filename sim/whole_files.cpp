#include "sim/whole_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#define QUILLANE_PID _getpid()
#else
#include <unistd.h>
#define QUILLANE_PID getpid()
#endif

namespace sim {
namespace {

namespace fs = std::filesystem;

bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

std::string StagingPath(const std::string& path) { return path + ".partial-" + std::to_string(QUILLANE_PID); }

bool WriteAllOrNothing(const std::vector<WholeFile>& files, std::string* error) {
  std::set<fs::path> seen;
  bool standardOutput = false;
  for (const WholeFile& file : files) {
    if (file.standardOutput) {
      if (standardOutput) return Fail(error, "standard output is given twice");
      standardOutput = true;
      continue;
    }
    if (file.path.empty()) return Fail(error, "an output file has no name");
    if (!seen.insert(fs::absolute(file.path).lexically_normal()).second)
      return Fail(error, file.path + ": given as two outputs");
  }

  std::vector<std::string> staged(files.size());
  const auto removeStaged = [&] {
    std::error_code ignored;
    for (const std::string& path : staged)
      if (!path.empty()) fs::remove(path, ignored);
  };
  for (size_t i = 0; i < files.size(); ++i) {
    const WholeFile& file = files[i];
    if (file.standardOutput) continue;
    const std::string temporary = StagingPath(file.path);
    std::error_code code;
    if (fs::is_directory(file.path, code)) {
      removeStaged();
      return Fail(error, "cannot write " + file.path + ": it is a folder");
    }
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      const int reason = errno;
      removeStaged();
      return Fail(error, "cannot write " + file.path + ": " + std::strerror(reason));
    }
    staged[i] = temporary;
    std::string why;
    if (!file.write(out, &why)) {
      // A stream that failed under the writer is the cause: the system says why.
      const int reason = out.fail() ? errno : 0;
      removeStaged();
      return Fail(error, "cannot write " + file.path + ": " + (reason ? std::strerror(reason) : why));
    }
    out.close();
    if (out.fail()) {
      const int reason = errno;
      removeStaged();
      return Fail(error, "cannot write " + file.path + ": " + (reason ? std::strerror(reason) : "write failed"));
    }
  }
  for (const WholeFile& file : files) {
    if (!file.standardOutput) continue;
#if defined(_WIN32)
    std::cout.flush();
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ostringstream text;
    std::string why;
    if (!file.write(text, &why)) {
      removeStaged();
      return Fail(error, "cannot write to standard output: " + why);
    }
    const std::string whole = text.str();
    std::cout.write(whole.data(), static_cast<std::streamsize>(whole.size()));
    std::cout.flush();
    if (!std::cout) {
      removeStaged();
      return Fail(error, "cannot write to standard output");
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (staged[i].empty()) continue;
    std::error_code code;
    fs::rename(staged[i], files[i].path, code);
    if (code) {
      std::error_code ignored;
      for (size_t j = i; j < staged.size(); ++j)
        if (!staged[j].empty()) fs::remove(staged[j], ignored);
      return Fail(error, "cannot write " + files[i].path + ": " + code.message());
    }
  }
  return true;
}

bool WriteFileWhole(const std::string& path, const std::function<void(std::ostream&)>& write,
                    std::string* error) {
  const FileWriter writer = [&write](std::ostream& out, std::string*) {
    write(out);
    return true;
  };
  return WriteAllOrNothing({WholeFile{path, writer}}, error);
}

}  // namespace sim
