// The values the Inkscape effect takes, by the names its .inx gives them:
// the names of `quillane render --set` with '.' and ':' written as '_'
// ("gap_x", "layer_gap_x", "row_symbols"), plus "fill", "preset" and
// "seed". Preview is Inkscape's own, so the dialog's check box is not one
// of them.
#pragma once

#include <string>
#include <vector>

#include "record/value_names.h"

namespace app::inkscape {

constexpr const char* kFillName = "fill";
constexpr const char* kPresetName = "preset";
constexpr const char* kSeedName = "seed";
// The preset combo's first row: no preset, the values of the pages.
constexpr const char* kNoPreset = "none";
constexpr int64_t kDefaultSeed = 1;
constexpr int64_t kMaxSeed = 999999999;

struct EffectValue {
  NamedValue value;
  std::string name;  // as the .inx names it
};

// "layer:gap.x" -> "layer_gap_x".
std::string InxName(const NamedValue& value);

// Every value of the dialog the effect takes, in the order quillane params
// lists them.
const std::vector<EffectValue>& EffectValues();

}  // namespace app::inkscape
