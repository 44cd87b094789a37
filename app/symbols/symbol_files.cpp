// Reading the user's symbol files from disk ("FILE.svg", "FILE.svg#ID"):
// the file checks before its text goes to ParseSymbols. Apart from the
// reader itself, so that a build without files (the browser's) leaves it out.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/symbols/svg_symbols.h"

namespace app {

std::optional<std::vector<SymbolFile>> ReadSymbolFiles(const std::string& given, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code code;
  // "FILE.svg#ID": one symbol of a library (unless a file has that very name).
  std::string path = given, id;
  if (const size_t hash = given.rfind('#'); hash != std::string::npos && !fs::exists(given, code)) {
    path = given.substr(0, hash);
    id = given.substr(hash + 1);
    if (id.empty()) {
      *error = given + ": no id after the #: give FILE.svg#ID for one symbol of FILE.svg, or FILE.svg for all";
      return std::nullopt;
    }
  }
  if (fs::is_directory(path, code)) {
    *error = path + ": is a folder, not an SVG file";
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = path + ": cannot read it: " + std::strerror(errno);
    return std::nullopt;
  }
  // A device or a pipe could be read for ever (/dev/zero).
  if (!fs::is_regular_file(path, code)) {
    *error = path + ": is not a regular file";
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxSymbolFileBytes) {
      *error = path + ": is larger than " + std::to_string(kMaxSymbolFileBytes >> 20) +
               " MiB, more than a symbol file may be";
      return std::nullopt;
    }
  }
  if (file.bad()) {
    *error = path + ": cannot read it";
    return std::nullopt;
  }
  if (const std::string kind = NotSvgKind(text); !kind.empty()) {
    *error = path + " is " + kind + "; " + kSymbolIsSvg;
    return std::nullopt;
  }
  std::string why;
  auto symbols = ParseSymbols(fs::path(path).stem().string(), text, id, &why);
  if (!symbols) *error = path + ": " + why;
  return symbols;
}

}  // namespace app
