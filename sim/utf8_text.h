// Text from outside the document's own tables (file names, values a user
// typed) checked as UTF-8 before it is written into XML or JSON, which
// hold nothing else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sim {

// One character decoded from the start of a text: its code point and the
// number of bytes it takes; length 0 when the bytes there are not
// well-formed UTF-8 (cut short, overlong, a surrogate, beyond U+10FFFF).
struct Utf8Char {
  char32_t code = 0;
  size_t length = 0;
};

inline Utf8Char DecodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

// What stands for a character that cannot be written: U+FFFD.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The text with every byte that does not start a well-formed UTF-8
// character replaced by U+FFFD, as the exports write names: a Latin-1 file
// name "caf\xE9" becomes "caf\uFFFD".
inline std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char character = DecodeUtf8(text.substr(i));
    if (character.length == 0) {
      out += kReplacementCharacter;
      ++i;
    } else {
      out.append(text.substr(i, character.length));
      i += character.length;
    }
  }
  return out;
}

}  // namespace sim
