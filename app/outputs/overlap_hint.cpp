#include "app/outputs/overlap_hint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace app {
namespace {

std::optional<double> ValueOf(const sim::Design& design, const char* name) {
  for (const sim::DesignValue& value : design.values) {
    if (value.name != name) continue;
    double number = 0;
    const char* end = value.text.data() + value.text.size();
    const auto [stop, error] = std::from_chars(value.text.data(), end, number);
    if (error == std::errc() && stop == end) return number;
  }
  return std::nullopt;
}

// The smallest --symbol-size the hint suggests, in points.
constexpr double kSmallestSuggestedSize = 4;

// A length as people read it: whole points, or one decimal below ten.
std::string Points(double length) {
  const double rounded = length < 10 ? std::round(length * 10) / 10 : std::round(length);
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, rounded);
  return error == std::errc() ? std::string(text, end) : std::to_string(rounded);
}

}  // namespace

std::string OverlapHint(const sim::Document& document, const sim::Design& design) {
  if (document.symbols().empty()) return "";
  double width = 0, height = 0;
  for (const sim::Symbol& symbol : document.symbols()) {
    width = std::max(width, static_cast<double>(symbol.bounds.right - symbol.bounds.left));
    height = std::max(height, static_cast<double>(symbol.bounds.top - symbol.bounds.bottom));
  }
  const auto gapX = ValueOf(design, "gap.x");
  const auto gapY = ValueOf(design, "gap.y");
  if (!gapX || !gapY) return "";
  // Two neighbours, a step apart, stay clear of each other when the step
  // is at least the symbol's width across or its height up or down.
  const double across = std::abs(*gapX), up = std::abs(*gapY);
  if (across >= width || up >= height) return "";
  // The step runs mostly across (or mostly up): that is the value to widen.
  const bool horizontal = across >= up;
  const double size = horizontal ? width : height;
  const char* name = horizontal ? "gap.x" : "gap.y";
  const double step = horizontal ? *gapX : *gapY;
  const double fits = std::ceil(size) + 10;
  std::string hint = std::string("symbols are up to ") + Points(size) + " pt " + (horizontal ? "wide" : "tall") +
                     " and " + name + " is " + Points(step) + " pt: they overlap; try --set " + name + "=" +
                     Points(step < 0 ? -fits : fits);
  // Or keep the step and draw the symbols smaller: a size that leaves a
  // fifth of the step between neighbours, when that is still a symbol one
  // can see.
  const double smaller = std::floor(std::abs(step) * 0.8);
  if (smaller >= kSmallestSuggestedSize)
    hint += "\nor keep " + std::string(name) + " and scale the symbols down: --symbol-size " + Points(smaller);
  return hint;
}

}  // namespace app
