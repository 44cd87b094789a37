#include "app/outputs/picture/design_text.h"

#include <nlohmann/json.hpp>

#ifndef QUILLANE_VERSION
#define QUILLANE_VERSION "0"
#endif

namespace app::picture {

std::string SoftwareName() { return std::string("quillane ") + QUILLANE_VERSION; }

std::string ParametersJson(const sim::Design& design) {
  // Built by hand to keep the order of the values (a JSON object of
  // nlohmann's sorts its keys); each key and value escaped by the library.
  std::string text = "{";
  for (const sim::DesignValue& value : design.values) {
    if (text.size() > 1) text += ',';
    text += nlohmann::json(value.name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += ':';
    text += nlohmann::json(value.text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return text + "}";
}

std::string SymbolsJson(const sim::Design& design) {
  return nlohmann::json(design.symbols).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ParametersKeywords(const sim::Design& design) {
  std::string text;
  for (const sim::DesignValue& value : design.values) {
    if (!text.empty()) text += "; ";
    text += value.name + "=" + value.text;
  }
  return text;
}

}  // namespace app::picture
