#include "app/outputs/output_files.h"

#include <cerrno>
#include <cstdio>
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

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStandardOutput = "-";

std::string StagingPath(const std::string& path) { return path + ".partial-" + std::to_string(QUILLANE_PID); }

bool EndsWithFolded(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = text[text.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

const char* KindText(OutputKind kind) {
  switch (kind) {
    case OutputKind::kSvg: return "an SVG picture";
    case OutputKind::kPng: return "a PNG image";
    case OutputKind::kPdf: return "a PDF document";
    case OutputKind::kJson: return "a JSON document";
  }
  return "";
}

// Whether a file can be made in the output's folder: made and removed again.
bool FolderTakesFiles(const std::string& path, std::string* reason) {
  const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
  std::error_code code;
  if (!fs::exists(folder, code)) {
    *reason = "its folder " + folder.string() + " does not exist";
    return false;
  }
  if (!fs::is_directory(folder, code)) {
    *reason = folder.string() + " is not a folder";
    return false;
  }
  const std::string probe = StagingPath(path);
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) {
    *reason = "no file can be made in its folder " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(file);
  fs::remove(probe, code);
  return true;
}

}  // namespace

const char* ExtensionOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::kSvg: return ".svg";
    case OutputKind::kPng: return ".png";
    case OutputKind::kPdf: return ".pdf";
    case OutputKind::kJson: return ".json";
  }
  return "";
}

bool CheckOutputs(const std::vector<PlannedOutput>& outputs, std::string* error) {
  std::set<fs::path> seen;
  for (const PlannedOutput& output : outputs) {
    if (output.path.empty()) continue;
    const std::string named = output.option + " " + output.path;
    if (output.path == kStandardOutput) {
      if (output.kind != OutputKind::kSvg) {
        *error = named + ": only the SVG picture (-o -) can go to standard output";
        return false;
      }
      if (!seen.insert(kStandardOutput).second) {
        *error = named + ": standard output is given twice";
        return false;
      }
      continue;
    }
    std::error_code code;
    if (fs::is_directory(output.path, code)) {
      *error = named + ": cannot write " + output.path + ": it is a folder";
      return false;
    }
    const char* extension = ExtensionOf(output.kind);
    if (!EndsWithFolded(output.path, extension)) {
      *error = named + ": the file is " + KindText(output.kind) + ", so its name must end in " + extension;
      return false;
    }
    if (!seen.insert(fs::absolute(output.path).lexically_normal()).second) {
      *error = named + ": " + output.path + ": given as two outputs";
      return false;
    }
    std::string reason;
    if (!FolderTakesFiles(output.path, &reason)) {
      *error = named + ": cannot write " + output.path + ": " + reason;
      return false;
    }
  }
  return true;
}

bool WriteAllOrNothing(const std::vector<OutputFile>& files, std::string* error) {
  std::set<fs::path> seen;
  for (const OutputFile& file : files) {
    if (file.path.empty()) {
      *error = "an output file has no name";
      return false;
    }
    const fs::path key = file.path == kStandardOutput ? fs::path(kStandardOutput)
                                                      : fs::absolute(file.path).lexically_normal();
    if (!seen.insert(key).second) {
      *error = file.path + ": given as two outputs";
      return false;
    }
  }

  std::vector<std::string> staged(files.size());
  const auto removeStaged = [&] {
    std::error_code ignored;
    for (const std::string& path : staged)
      if (!path.empty()) fs::remove(path, ignored);
  };
  for (size_t i = 0; i < files.size(); ++i) {
    const OutputFile& file = files[i];
    if (file.path == kStandardOutput) continue;
    const std::string temporary = StagingPath(file.path);
    std::error_code code;
    if (fs::is_directory(file.path, code)) {
      removeStaged();
      *error = "cannot write " + file.path + ": it is a folder";
      return false;
    }
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      const int reason = errno;
      removeStaged();
      *error = "cannot write " + file.path + ": " + std::strerror(reason);
      return false;
    }
    staged[i] = temporary;
    file.write(out);
    out.close();
    if (out.fail()) {
      const int reason = errno;
      removeStaged();
      *error = "cannot write " + file.path + ": " + (reason ? std::strerror(reason) : "write failed");
      return false;
    }
  }
  for (const OutputFile& file : files) {
    if (file.path != kStandardOutput) continue;
#if defined(_WIN32)
    std::cout.flush();
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ostringstream text;
    file.write(text);
    const std::string whole = text.str();
    std::cout.write(whole.data(), static_cast<std::streamsize>(whole.size()));
    std::cout.flush();
    if (!std::cout) {
      removeStaged();
      *error = "cannot write to standard output";
      return false;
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
      *error = "cannot write " + files[i].path + ": " + code.message();
      return false;
    }
  }
  return true;
}

}  // namespace app
