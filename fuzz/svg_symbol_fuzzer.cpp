// SVG symbol files of arbitrary bytes: read into a symbol or refused with a
// reason, never a crash; a symbol read has a finite size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/svg_symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto symbol = app::ParseSymbol("fuzz", text, &error);
  if (symbol) {
    const sim::Bounds& b = symbol->bounds;
    if (!std::isfinite(b.left) || !std::isfinite(b.right) || !std::isfinite(b.top) || !std::isfinite(b.bottom))
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
