/*
 * Converts texts in place between zero-terminated and counted form by shifting the characters one
 * byte.
 */
#include "plugin/host/counted_string.h"

#include <cstring>

unsigned char* MakeCountedString(char* text) {
  const size_t length = std::strlen(text);
  if (length > 255) return nullptr;
  // The ranges overlap, so memmove is needed; "ab" becomes 2, 'a', 'b', with the old terminator
  // now holding 'b'.
  std::memmove(text + 1, text, length);
  text[0] = static_cast<char>(length);
  return reinterpret_cast<unsigned char*>(text);
}

char* MakeZeroTerminated(unsigned char* text) {
  const size_t length = text[0];
  std::memmove(text, text + 1, length);
  text[length] = '\0';
  return reinterpret_cast<char*>(text);
}
