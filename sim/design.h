// A design: what fixes an arrangement. The same values entered into the
// filter's dialog and the same seed of the host's random source give the
// same document, so every output records them and can be rendered again
// from them.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct DesignValue {
  std::string name;  // the parameter's name as quillane render --set takes it ("gap.x", "row:symbols")
  std::string text;  // its value as --set takes it ("30", "on", "fill alternate slots")
};

struct Design {
  uint64_t seed = 0;
  std::vector<DesignValue> values;   // every parameter, in the order quillane params lists them
  std::vector<std::string> symbols;  // the document's symbols, by name, in document order
  // The symbol selected in the palette when the arrangement was made, by
  // its place in symbols (the first unless a document's own selection said
  // otherwise).
  size_t selected = 0;
  // The side of the square each symbol was scaled to fit, in points
  // (quillane render --symbol-size); 0: the symbols as drawn.
  double symbolSize = 0;
};

// The symbol size as a design records it: the shortest text that reads
// back as the same number.
inline std::string SymbolSizeText(double size) {
  char text[32];
  const auto [end, failure] = std::to_chars(text, text + sizeof text, size);
  return failure == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace sim
