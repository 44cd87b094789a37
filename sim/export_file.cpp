#include "sim/export_file.h"

#include <charconv>
#include <cstdio>
#include <system_error>
#if !defined(__wasi__)
#include <filesystem>
#include <fstream>
#endif

#include "sim/real_math.h"

namespace sim {

void TextSink::Real(::Real value) {
  char* at = NumberSpace();
  end_ = WriteReal(at, value);
}

void TextSink::Double(double value) {
  char* at = NumberSpace();
  end_ = std::to_chars(at, at + kNumberMax, value).ptr;
}

void TextSink::Integer(long long value) {
  char* at = NumberSpace();
  end_ = std::to_chars(at, at + kNumberMax, value).ptr;
}

#if defined(__wasi__)
// The browser's build has no files: its exports go to the page as text.
bool WriteFileWhole(const std::string& path, const std::function<void(std::ostream&)>&, std::string* error) {
  if (error) *error = "cannot write " + path + ": this build writes no files";
  return false;
}
#else
bool WriteFileWhole(const std::string& path, const std::function<void(std::ostream&)>& write,
                    std::string* error) {
  namespace fs = std::filesystem;
  const auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  if (path.empty()) return fail("no file name");
  const fs::path target(path);
  fs::path temporary = target;
  temporary += ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot create " + temporary.string());
    write(out);
    out.close();
    if (out.fail()) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return fail("cannot write " + temporary.string());
    }
  }
  std::error_code code;
  fs::rename(temporary, target, code);
  if (code) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return fail("cannot replace " + path + ": " + code.message());
  }
  return true;
}
#endif

}  // namespace sim
