// Running a command line in a folder of its own and comparing what two runs
// wrote: the tests that hold one build against another (Wine, qemu, the
// release files) all do this.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test {

struct FolderRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A text in single quotes for the shell (the texts quoted here hold none).
inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs a shell command line in folder, its standard output and error into
// stdout.txt and stderr.txt there.
inline FolderRun RunIn(const std::filesystem::path& folder, const std::string& command) {
  const std::string line = "cd " + Quoted(folder.string()) + " && " + command + " > stdout.txt 2> stderr.txt";
  const int status = std::system(line.c_str());
  FolderRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadWhole(folder / "stdout.txt");
  run.err = ReadWhole(folder / "stderr.txt");
  return run;
}

// Empty when both texts are the same; otherwise the first line where they
// differ, as each side has it, under the two sides' labels (the files are
// long: the whole of them would hide the difference).
inline std::string FirstDifference(const std::string& got, const std::string& want, const std::string& gotLabel,
                                   const std::string& wantLabel) {
  if (got == want) return "";
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t start = got.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = start == std::string::npos || at == 0 ? 0 : start + 1;
  const auto lineAt = [from](const std::string& text) {
    return from > text.size() ? std::string() : text.substr(from, text.find('\n', from) - from);
  };
  const size_t line = 1 + static_cast<size_t>(std::count(got.begin(), got.begin() + static_cast<long>(from), '\n'));
  std::string said = "line " + std::to_string(line) + ":\n  ";
  said.append(gotLabel).append(": ").append(lineAt(got)).append("\n  ");
  said.append(wantLabel).append(": ").append(lineAt(want));
  return said;
}

}  // namespace test
