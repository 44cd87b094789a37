// ASCII letters in lower case, and texts lowered so: how names, extensions
// and keywords that users type in any case are compared. Other bytes (those
// of UTF-8 text among them) stay as they are, whatever the locale.
#pragma once

#include <string>
#include <string_view>

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}
