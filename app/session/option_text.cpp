/*
 * Text helpers for option values: Folded trims and then lowers ASCII letters, and ParseOnOff
 * matches the folded text against fixed word pairs.
 */
#include "app/session/option_text.h"

#include "record/ascii_text.h"

namespace app {
namespace {

// Only spaces and tabs count as blanks; line breaks are kept.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<bool> ParseOnOff(std::string_view text) {
  // Folding first lets " ON " or "Yes" match; empty or other text yields nothing.
  const std::string folded = Folded(text);
  if (folded == "on" || folded == "1" || folded == "true" || folded == "yes") return true;
  if (folded == "off" || folded == "0" || folded == "false" || folded == "no") return false;
  return std::nullopt;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string Folded(std::string_view text) {
  return AsciiLowered(Trimmed(text));
}

}  // namespace app
