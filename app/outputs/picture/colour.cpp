/*
 * Reads a colour from user text. "transparent" and "none", and the listed names, are matched
 * without regard to case and give opaque colours; otherwise a leading '#' and three, six or eight
 * hex digits of either case are expected. Components come out scaled from 0 to 1, and alpha is 1
 * unless eight digits give it.
 */
#include "app/outputs/picture/colour.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "record/ascii_text.h"

namespace app::picture {

const char* const kColourHelp =
    "a colour name (white, black, gray, red, green, blue, yellow, transparent, ...) or #rgb, #rrggbb, #rrggbbaa";

namespace {

struct NamedColour {
  const char* name;
  // Packed as 0xRRGGBB.
  unsigned rgb;
};

// The CSS names of the colours a background is most often given.
constexpr NamedColour kNames[] = {
    {"white", 0xffffff}, {"black", 0x000000},  {"gray", 0x808080},      {"grey", 0x808080},
    {"silver", 0xc0c0c0}, {"red", 0xff0000},   {"green", 0x008000},     {"lime", 0x00ff00},
    {"blue", 0x0000ff},  {"navy", 0x000080},   {"yellow", 0xffff00},    {"orange", 0xffa500},
    {"purple", 0x800080}, {"ivory", 0xfffff0}, {"beige", 0xf5f5dc},     {"whitesmoke", 0xf5f5f5},
    {"lightgray", 0xd3d3d3}, {"lightgrey", 0xd3d3d3}, {"darkgray", 0xa9a9a9}, {"darkgrey", 0xa9a9a9},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Colour> ParseColour(const std::string& text) {
  const std::string lower = AsciiLowered(text);
  // Both give every component zero, alpha included.
  if (lower == "transparent" || lower == "none") return Colour{0, 0, 0, 0};
  for (const NamedColour& named : kNames)
    if (lower == named.name)
      return Colour{((named.rgb >> 16) & 0xff) / 255.0, ((named.rgb >> 8) & 0xff) / 255.0,
                    (named.rgb & 0xff) / 255.0, 1};
  if (text.size() < 2 || text[0] != '#') return std::nullopt;
  const std::string digits = text.substr(1);
  // Any character that is not a hex digit rejects the text before its length is looked at.
  for (char c : digits)
    if (HexDigit(c) < 0) return std::nullopt;
  const auto pair = [&](size_t at) { return (HexDigit(digits[at]) * 16 + HexDigit(digits[at + 1])) / 255.0; };
  // Multiplying by 17 repeats the digit: 'a' is 10 × 17 = 170, the same as "aa".
  const auto single = [&](size_t at) { return HexDigit(digits[at]) * 17 / 255.0; };
  switch (digits.size()) {
    case 3: return Colour{single(0), single(1), single(2), 1};
    case 6: return Colour{pair(0), pair(2), pair(4), 1};
    // With eight digits the last pair is alpha; any other count, such as four, is rejected.
    case 8: return Colour{pair(0), pair(2), pair(4), pair(6)};
    default: return std::nullopt;
  }
}

}  // namespace app::picture
