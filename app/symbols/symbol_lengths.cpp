#include "app/symbols/symbol_lengths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "api/types.h"

namespace app::symbol_lengths {
namespace {

// The longest number ParseNumber reads (longer ones are refused).
constexpr size_t kMaxNumberLength = 256;

// Whether text[at] is a decimal digit.
bool DigitAt(std::string_view text, size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }

size_t SkipDigits(std::string_view text, size_t at) {
  while (DigitAt(text, at)) ++at;
  return at;
}

// A number at the start of text ("-12.5e3", ".5", "3."), with *rest the
// text after it. The number's extent is found here and its value read by
// strtod, in every build: WebAssembly's C++ library has no from_chars for
// floating point. A leading "+" is not a number's, as with from_chars.
std::optional<double> ParseNumber(std::string_view text, std::string_view* rest) {
  size_t end = text.starts_with('-') ? 1 : 0;
  const size_t whole = SkipDigits(text, end);
  size_t fraction = whole;
  if (whole < text.size() && text[whole] == '.') fraction = SkipDigits(text, whole + 1);
  // Digits before or after the point: "." and "-" alone are no number.
  if (whole == end && fraction <= whole + 1) return std::nullopt;
  end = fraction;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t digits = end + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    if (DigitAt(text, digits)) end = SkipDigits(text, digits);
  }
  if (end > kMaxNumberLength) return std::nullopt;
  char number[kMaxNumberLength + 1];
  text.copy(number, end);
  number[end] = '\0';
  errno = 0;
  const double value = std::strtod(number, nullptr);
  if (!std::isfinite(value) || (errno == ERANGE && value != 0 && std::abs(value) >= 1)) return std::nullopt;
  *rest = text.substr(end);
  return value;
}

// Points per unit of an absolute length; a number alone is in px.
struct LengthUnit {
  std::string_view name;
  double points;
};
constexpr LengthUnit kLengthUnits[] = {{"", 0.75},  {"px", 0.75},         {"pt", 1},
                                       {"pc", 12},  {"in", 72},           {"mm", 72 / 25.4},
                                       {"cm", 72 / 2.54}};

}  // namespace

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSeparator(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSeparator(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::array<double, 4>> ParseViewBox(std::string_view text) {
  std::array<double, 4> numbers{};
  for (double& number : numbers) {
    while (!text.empty() && IsSeparator(text.front())) text.remove_prefix(1);
    const auto value = ParseNumber(text, &text);
    if (!value) return std::nullopt;
    number = *value;
  }
  if (!Trimmed(text).empty()) return std::nullopt;
  return numbers;
}

std::optional<double> ParsePoints(std::string_view text) {
  text = Trimmed(text);
  std::string_view unit;
  const auto value = ParseNumber(text, &unit);
  if (!value) return std::nullopt;
  for (const LengthUnit& known : kLengthUnits)
    if (unit == known.name) return *value * known.points;
  return std::nullopt;
}

Placement PlaceViewBox(const std::array<double, 4>& box, double width, double height, std::string_view aspect) {
  const auto [x, y, w, h] = box;
  std::istringstream words{std::string(aspect)};
  std::string align = "xMidYMid";
  std::string fit = "meet";
  std::string word;
  if (words >> word) {
    if (word == "defer") words >> word;
    align = word;
    if (words >> word) fit = word;
  }
  if (align == "none") return {width / w, height / h, -x * width / w, -y * height / h};
  const bool known = align.size() == 8 && align[0] == 'x' && align[4] == 'Y';
  const std::string ax = known ? align.substr(1, 3) : "Mid";
  const std::string ay = known ? align.substr(5, 3) : "Mid";
  const double s = fit == "slice" ? std::max(width / w, height / h) : std::min(width / w, height / h);
  const auto shift = [](const std::string& where, double room) {
    return where == "Min" ? 0.0 : where == "Max" ? room : room / 2;
  };
  return {s, s, shift(ax, width - w * s) - x * s, shift(ay, height - h * s) - y * s};
}

bool FitsReal(double value) {
  return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<Real>::max());
}

std::string NumberText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace app::symbol_lengths
