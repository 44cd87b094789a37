// A command's output files: checked before any work, then written all of
// them whole, or none.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

// What an output holds, which its name's extension must say.
enum class OutputKind { kSvg, kPng, kPdf, kJson };

// The extension an output of this kind ends in: ".svg", ".png", ".pdf", ".json".
const char* ExtensionOf(OutputKind kind);

// An output the command was asked for: the option that named it, its path
// ("-": standard output, for an SVG) and its kind.
struct PlannedOutput {
  std::string option;  // "-o", "--json", "--png", ...
  std::string path;    // empty: the option was not given
  OutputKind kind;
};

// Checks every output before the work that fills it: its name ends in its
// kind's extension (in any case), it is no folder, its folder exists and a
// file can be made in it, no path is named twice, and only an SVG goes to
// standard output. False with a message naming the option and the path
// for the first that fails.
bool CheckOutputs(const std::vector<PlannedOutput>& outputs, std::string* error);

struct OutputFile {
  std::string path;  // "-": standard output
  std::function<void(std::ostream&)> write;
};

// Each file is written first into a temporary file beside it; only when all
// of them are written does standard output get its text (whole, in one
// piece) and do they replace their paths. On failure no temporary file is
// left, no path is touched, and *error names the file and the reason.
bool WriteAllOrNothing(const std::vector<OutputFile>& files, std::string* error);

}  // namespace app
