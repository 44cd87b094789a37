// Sizes in a symbol file: lengths with their units turned into points, the
// viewBox, and how preserveAspectRatio places the viewBox in the viewport.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace app::symbol_lengths {

// A blank or a comma: what separates numbers in SVG attributes.
bool IsSeparator(char c);

// The text without separators around it.
std::string_view Trimmed(std::string_view text);

// viewBox="x y width height", separated by blanks or commas.
std::optional<std::array<double, 4>> ParseViewBox(std::string_view text);

// An absolute length in points (1 in = 72 pt, 1 px = 0.75 pt, a number
// alone is px); nothing for anything else (a percentage, em, auto, ...).
std::optional<double> ParsePoints(std::string_view text);

constexpr double kPointsPerPx = 0.75;

// Why a size is refused.
constexpr const char* kTooLarge =
    "its size does not fit in single precision (a width and height above 0, every edge within about 3.4e38, "
    "and a viewBox that scales to them by a factor within that range)";

// The transform from viewBox units to the viewport's.
struct Placement {
  double sx, sy, tx, ty;
};

// How the root's preserveAspectRatio places the viewBox in a viewport of
// width x height ("xMidYMid meet" when it says nothing that can be read).
Placement PlaceViewBox(const std::array<double, 4>& box, double width, double height, std::string_view aspect);

// Whether single precision holds the value.
bool FitsReal(double value);

// The shortest text that reads back as the same double.
std::string NumberText(double value);

}  // namespace app::symbol_lengths
