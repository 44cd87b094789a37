// The design a JSON object records, as the JSON export and the design file
// write it: its "seed", "symbolSize" (when there is one) and "parameters".
// Read without exceptions, so that the browser's build reads it as the
// command does.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "sim/design.h"

namespace app {

// Fills design's seed, symbol size and values from file (an object).
// False, with the reason in *error, when one of them is not as written.
inline bool ReadDesignHead(const nlohmann::ordered_json& file, sim::Design* design, std::string* error) {
  const auto& seed = file["seed"];
  if (!seed.is_number_unsigned()) {
    *error = "the design's seed is not a whole number of 0 or more";
    return false;
  }
  design->seed = seed.get<uint64_t>();
  if (file.contains("symbolSize")) {
    const auto& size = file["symbolSize"];
    if (!size.is_number() || !(size.get<double>() > 0) || !std::isfinite(size.get<double>())) {
      *error = "the design's symbolSize is not a number of points above 0";
      return false;
    }
    design->symbolSize = size.get<double>();
  }
  const auto& parameters = file["parameters"];
  if (!parameters.is_object()) {
    *error = "\"parameters\" is not an object";
    return false;
  }
  for (const auto& [key, value] : parameters.items()) {
    if (!value.is_string()) {
      *error = "the value of \"" + key + "\" is not a text";
      return false;
    }
    design->values.push_back({key, value.get<std::string>()});
  }
  return true;
}

}  // namespace app
