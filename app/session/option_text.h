// The text helpers of the command's parameter options. The names
// themselves, shared with session scripts, are in record/value_names.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "record/value_names.h"

namespace app {

// "on"/"off", "1"/"0", "true"/"false", "yes"/"no", case-insensitive.
std::optional<bool> ParseOnOff(std::string_view text);

// Trims blanks from both ends and lowers ASCII letters: how entry texts of the
// popups are compared with what the user typed.
std::string Folded(std::string_view text);
// Trims blanks from both ends.
std::string Trimmed(std::string_view text);

}  // namespace app
