// SVG symbol files of arbitrary bytes: read into a symbol or refused with a
// reason, never a crash; a symbol read has a finite size, and its artwork,
// its names given a prefix, is well-formed XML inside an SVG root.
#include <libxml/parser.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/symbols/svg_symbols.h"
#include "sim/symbol_artwork.h"

namespace {

bool WellFormed(const std::string& text) {
  xmlParserCtxtPtr parser = xmlNewParserCtxt();
  if (parser == nullptr) return true;  // out of memory: nothing to say about the text
  xmlDocPtr document = xmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool good = document != nullptr && parser->wellFormed && parser->nsWellFormed;
  xmlFreeDoc(document);
  xmlFreeParserCtxt(parser);
  return good;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto symbol = app::ParseSymbol("fuzz", text, &error);
  if (symbol) {
    const sim::Bounds& b = symbol->bounds;
    if (!std::isfinite(b.left) || !std::isfinite(b.right) || !std::isfinite(b.top) || !std::isfinite(b.bottom))
      __builtin_trap();
    const std::string picture =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
        sim::ArtworkText(symbol->artwork, "s0-c1-") + "</svg>";
    if (!WellFormed(picture)) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
