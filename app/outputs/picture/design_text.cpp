/*
 * Produces the texts a picture records about its design: the program's name and version, the JSON
 * the export writes, and a keyword line.
 */
#include "app/outputs/picture/design_text.h"

#include "sim/export_json.h"

#ifndef QUILLANE_VERSION
// Without a version from the build, the name reads "quillane 0".
#define QUILLANE_VERSION "0"
#endif

namespace app::picture {

std::string SoftwareName() { return std::string("quillane ") + QUILLANE_VERSION; }

// The same texts the JSON export writes for the design.
std::string ParametersJson(const sim::Design& design) { return sim::DesignParametersJson(design); }

std::string SymbolsJson(const sim::Design& design) { return sim::DesignSymbolsJson(design); }

std::string ParametersKeywords(const sim::Design& design) {
  std::string text;
  for (const sim::DesignValue& value : design.values) {
    // Values gap.x=20 and jitter.x=5 give "gap.x=20; jitter.x=5". No values give an empty text,
    // and names and texts go in unescaped.
    if (!text.empty()) text += "; ";
    text += value.name + "=" + value.text;
  }
  return text;
}

}  // namespace app::picture
