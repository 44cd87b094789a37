// The values of a design as what the dialog's user enters: a design read
// back from a file (render --from, the page's Open design) is played into
// the parameter dialog as typed values, the way a person would enter them.
#pragma once

#include <optional>
#include <string>

#include "app/session/dialog_users.h"
#include "sim/design.h"

namespace app {

// The name under which a design records the fill mode (as --set fill=MODE
// takes it; --fill MODE is the same): the popup's entry text, trimmed.
constexpr const char* kFillValueName = "fill";

// NAME=VALUE into a setting; nothing, with the reason, when either is wrong.
std::optional<Setting> ParseSetting(const std::string& text, std::string* error);

// A NAME=VALUE that names the fill mode ("fill=fill alternate slots"): its value.
std::optional<std::string> FillSetting(const std::string& text);

// Every value of the design entered into the dialog, the fill mode chosen,
// and the result made right after the design's seed; nothing, with the
// reason, for a value the dialog has no item for or a text it cannot take.
std::optional<DialogPlan> PlanOfDesign(const sim::Design& design, std::string* error);

}  // namespace app
