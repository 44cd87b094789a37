#include "app/outputs/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "record/ascii_text.h"
#include "sim/whole_files.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStandardOutput = "-";

bool EndsWithFolded(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (AsciiLower(text[text.size() - suffix.size() + i]) != suffix[i]) return false;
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
  // The probe is made as the staging files are: new, under a name no one
  // can plant a link at beforehand.
  std::string probe;
  const int fd = sim::CreateStagingFile(path, &probe);
  if (fd < 0) {
    *reason = "no file can be made in its folder " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
#if defined(_WIN32)
  _close(fd);
#else
  ::close(fd);
#endif
  sim::RemoveStagingFile(probe);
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

}  // namespace app
