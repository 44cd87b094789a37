/*
 * Turns typed NAME=VALUE texts into dialog settings, and a saved design into a DialogPlan of such
 * settings. A design's values are rebuilt as NAME=VALUE texts, so they pass the same checks as
 * --set, with the fill mode kept apart from the rest.
 */
#include "app/session/design_plan.h"

#include <charconv>
#include <cmath>

#include "record/number_text.h"

namespace app {

std::optional<Setting> ParseSetting(const std::string& text, std::string* error) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    *error = "--set takes NAME=VALUE, not '" + text + "'";
    return std::nullopt;
  }
  const auto target = FindValue(Trimmed(text.substr(0, equals)), error);
  if (!target) return std::nullopt;
  Setting setting;
  setting.target = *target;
  setting.typed = Trimmed(text.substr(equals + 1));
  const std::string name = target->FullName();
  if (ValueKindOf(*target->value) == ValueKind::kCheckBox) {
    const auto on = ParseOnOff(setting.typed);
    if (!on) {
      *error = name + " is a check box: give on or off (or 1 or 0), not '" + setting.typed + "'";
      return std::nullopt;
    }
    setting.on = *on;
    return setting;
  }
  const std::string& typed = setting.typed;
  // One leading plus is skipped only when something follows it, so "+3" parses from the 3.
  const char* begin = typed.data() + (typed.size() > 1 && typed[0] == '+' ? 1 : 0);
  const auto [end, failure] = record_text::FromChars(begin, typed.data() + typed.size(), setting.number);
  if (typed.empty() || failure != std::errc() || end != typed.data() + typed.size() ||
      !std::isfinite(setting.number)) {
    *error = name + " takes a number, not '" + typed + "'";
    return std::nullopt;
  }
  return setting;
}

// The name is compared folded with kFillValueName; its value is trimmed but not checked here.
std::optional<std::string> FillSetting(const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos || Folded(text.substr(0, equals)) != kFillValueName) return std::nullopt;
  return Trimmed(text.substr(equals + 1));
}

// A design with more than one fill value keeps the last. The first other value that does not parse
// ends the plan with nothing.
std::optional<DialogPlan> PlanOfDesign(const sim::Design& design, std::string* error) {
  DialogPlan plan;
  for (const sim::DesignValue& value : design.values) {
    const std::string text = value.name + "=" + value.text;
    if (const auto fill = FillSetting(text)) {
      plan.fill = *fill;
      continue;
    }
    const auto setting = ParseSetting(text, error);
    if (!setting) return std::nullopt;
    plan.settings.push_back(*setting);
  }
  plan.seed = design.seed;
  return plan;
}

}  // namespace app
