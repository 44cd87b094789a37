/*
 * Checks the planned output files before anything is written. PlannedOutputs pairs each known
 * format with the path at the same place in OutputPaths. CheckOutputs skips empty paths and
 * rejects unwritable formats, "-" for a format that cannot go to standard output or given twice,
 * folders, wrong extensions, two outputs naming one file, and folders where no file can be made.
 * The folder probe makes and removes a staging file the same way the writes do.
 */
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

// The path "-" names standard output.
constexpr const char* kStandardOutput = "-";

bool EndsWithFolded(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    // Only the text is folded, so the suffix must already be lowercase. "A.SVG" ends in ".svg".
    if (AsciiLower(text[text.size() - suffix.size() + i]) != suffix[i]) return false;
  }
  return true;
}

// The formats that may go to standard output, as messages name them:
// "the SVG picture (-o -)".
std::string StandardOutputFormats() {
  std::string text;
  for (const OutputFormat& format : OutputFormats()) {
    if (!format.toStandardOutput) continue;
    // "an SVG picture" -> "the SVG picture"
    const std::string what = format.what;
    // For example, "an SVG picture" with option -o gives "the SVG picture (-o -)", and several
    // formats are joined with " or ".
    text += (text.empty() ? "" : " or ") + ("the " + what.substr(what.find(' ') + 1)) + " (" + format.option + " -)";
  }
  return text;
}

// Whether a file can be made in the output's folder: made and removed again.
bool FolderTakesFiles(const std::string& path, std::string* reason) {
  // A bare file name is probed in the current folder.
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
  // The probe is removed at once, so success only means a file could be made at check time.
  sim::RemoveStagingFile(probe);
  return true;
}

}  // namespace

std::vector<PlannedOutput> PlannedOutputs(const OutputPaths& paths) {
  std::vector<PlannedOutput> outputs;
  const std::span<const OutputFormat> formats = OutputFormats();
  // Paths are taken by format order, so OutputPaths needs an entry for every format.
  for (size_t i = 0; i < formats.size(); ++i) outputs.push_back({&formats[i], paths[i]});
  return outputs;
}

bool CheckOutputs(const std::vector<PlannedOutput>& outputs, std::string* error) {
  std::set<fs::path> seen;
  for (const PlannedOutput& output : outputs) {
    // An empty path means that output was not asked for.
    if (output.path.empty()) continue;
    const OutputFormat& format = *output.format;
    const std::string named = std::string(format.option) + " " + output.path;
    if (!format.writable) {
      *error = std::string(format.option) + ": " + format.unwritable;
      return false;
    }
    if (output.path == kStandardOutput) {
      if (!format.toStandardOutput) {
        *error = named + ": only " + StandardOutputFormats() + " can go to standard output";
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
    if (!EndsWithFolded(output.path, format.extension)) {
      *error = named + ": the file is " + format.what + ", so its name must end in " + format.extension;
      return false;
    }
    // absolute and lexically_normal make "a.svg" and "./a.svg" collide; links are not resolved.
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
