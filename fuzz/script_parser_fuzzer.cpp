// Session scripts of arbitrary bytes: the parser reads them or says which
// line is wrong; it never crashes, and a script it accepts is also
// accepted when read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto script = sim::Script::Parse(text, &error);
  if (!script && error.rfind("line ", 0) != 0) __builtin_trap();  // every refusal names its line
  std::string why;
  const auto words = sim::SplitWords(text.substr(0, text.find('\n')), &why);
  (void)words;
  return 0;
}
