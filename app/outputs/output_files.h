// A command's output files, checked before any work (sim/whole_files.h then
// writes them all whole, or none).
#pragma once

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

}  // namespace app
