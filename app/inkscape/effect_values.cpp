/*
 * Gives every named value except the preview item the name the .inx uses, with '.' and ':' turned
 * into '_', building that list once on first call.
 */
#include "app/inkscape/effect_values.h"

namespace app::inkscape {

std::string InxName(const NamedValue& value) {
  std::string name = value.FullName();
  for (char& c : name)
    if (c == '.' || c == ':') c = '_';
  return name;
}

const std::vector<EffectValue>& EffectValues() {
  static const std::vector<EffectValue> values = [] {
    std::vector<EffectValue> list;
    for (const NamedValue& value : AllNamedValues())
      if (value.value->item != kItemPreview) list.push_back({value, InxName(value)});
    return list;
  }();
  return values;
}

}  // namespace app::inkscape
