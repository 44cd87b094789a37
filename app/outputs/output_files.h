// A command's output files, checked before any work (sim/whole_files.h then
// writes them all whole, or none).
#pragma once

#include <string>
#include <vector>

#include "app/outputs/output_formats.h"

namespace app {

// An output the command was asked for: its format (whose option named it)
// and its path ("-": standard output, for a format that may go there).
struct PlannedOutput {
  const OutputFormat* format;
  std::string path;  // empty: the option was not given
};

// Every format's output, in the order of OutputFormats(), also those not given.
std::vector<PlannedOutput> PlannedOutputs(const OutputPaths& paths);

// Checks every output before the work that fills it: this build writes its
// format, its name ends in its format's extension (in any case), it is no
// folder, its folder exists and a file can be made in it, no path is named
// twice, and only a format that may goes to standard output. False with a
// message naming the option and the path for the first that fails.
bool CheckOutputs(const std::vector<PlannedOutput>& outputs, std::string* error);

}  // namespace app
