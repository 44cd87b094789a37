/*
 * Reads a float or double from a character range under from_chars rules, either with
 * std::from_chars or with strtod/strtof wrapped so that they refuse what from_chars refuses. Read
 * copies the range into a NUL-terminated string and cuts a hexadecimal prefix down to its leading
 * zero. It then converts and maps the converter's end pointer back into the caller's range.
 */
#include "record/number_text.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace record_text {

namespace {

template <typename Number>
std::from_chars_result Read(const char* first, const char* last, Number& value,
                            Number (*convert)(const char*, char**)) {
  // strtod also takes blanks, a plus sign and hexadecimal numbers, which
  // std::from_chars refuses: "0x10" reads as 0 followed by "x10" there.
  if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '\v' ||
      *first == '\f' || *first == '\r' || *first == '+')
    return {first, std::errc::invalid_argument};
  // strtod needs NUL-terminated text, which [first, last) need not be.
  const std::string text(first, last);
  const char* start = text.c_str();
  const char* digits = start + (*start == '-' ? 1 : 0);
  // A second sign after a leading minus is refused, as from_chars refuses it.
  if (digits[0] == '-' || digits[0] == '+') return {first, std::errc::invalid_argument};
  std::string decimal;
  // For "0x1p3" only "0" is converted, giving 0 with the stop just after the zero, as from_chars
  // gives.
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    decimal.assign(start, digits + 1);
    start = decimal.c_str();
  }
  char* end = nullptr;
  errno = 0;
  const Number number = convert(start, &end);
  // Nothing was converted, as with "abc" or a lone "-".
  if (end == start) return {first, std::errc::invalid_argument};
  // Offsets in the copy equal offsets in the range because both start at first.
  const char* stop = first + (end - start);
  // Out of range still reports where the number ended, and value is left unchanged.
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  value = number;
  return {stop, std::errc()};
}

}  // namespace

std::from_chars_result FromCharsByStrtod(const char* first, const char* last, double& value) {
  return Read<double>(first, last, value, &std::strtod);
}

std::from_chars_result FromCharsByStrtod(const char* first, const char* last, float& value) {
  return Read<float>(first, last, value, &std::strtof);
}

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
// Under libc++ older than 17 the strtod route stands in for std::from_chars.
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return FromCharsByStrtod(first, last, value);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return FromCharsByStrtod(first, last, value);
}
#else
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
#endif

}  // namespace record_text
