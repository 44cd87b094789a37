// Reading a number from text as std::from_chars does (no leading blanks or
// plus sign, a decimal or scientific number, "inf", "nan"), for float and
// double. The standard function serves where the C++ library has it; the
// browser's build (libc++ 16, which lacks it for floating point) reads with
// strtod/strtof under the same rules.
#pragma once

#include <charconv>

namespace record_text {

std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);

// The reading through strtod/strtof that FromChars uses where the library
// lacks std::from_chars for floating point (built everywhere, so that the
// tests compare the two).
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, double& value);
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, float& value);

}  // namespace record_text
