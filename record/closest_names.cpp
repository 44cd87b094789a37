/*
 * Ranks known names by case-blind edit distance to a wanted name and turns the nearest into a
 * suggestion. EditDistance fills an optimal-string-alignment table row by row. ClosestNames keeps
 * the names within the allowed distance, sorts them stably by distance and drops duplicates.
 * DidYouMean joins at most three of them into one text.
 */
#include "record/closest_names.h"

#include <algorithm>
#include <numeric>

#include "record/ascii_text.h"

namespace {


}  // namespace

size_t EditDistance(std::string_view a, std::string_view b) {
  // Rows of the optimal-string-alignment table: the one before the last,
  // the last, and the one being filled.
  const size_t columns = b.size() + 1;
  // Only three rows are kept, so memory grows with b's length and not with a times b.
  std::vector<size_t> twoBack(columns), previous(columns), current(columns);
  // Row 0: turning the empty prefix of a into b's first j characters takes j insertions.
  std::iota(previous.begin(), previous.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      // A swap of two neighbours costs one edit, so "ab" to "ba" gives 1 instead of 2
      // substitutions.
      if (i > 1 && j > 1 && AsciiLower(a[i - 1]) == AsciiLower(b[j - 2]) && AsciiLower(a[i - 2]) == AsciiLower(b[j - 1]))
        current[j] = std::min(current[j], twoBack[j - 2] + 1);
    }
    // After both swaps, previous holds the row just filled and current holds stale values that the
    // next row overwrites.
    std::swap(twoBack, previous);
    std::swap(previous, current);
  }
  // With a empty the loop never runs and the result is b's length.
  return previous[b.size()];
}

std::vector<std::string> ClosestNames(std::string_view wanted, const std::vector<std::string>& names,
                                      size_t most) {
  // A 9-letter name allows 3 edits; a 4-letter one allows 2.
  const size_t allowed = std::max<size_t>(2, wanted.size() / 3);
  std::vector<std::pair<size_t, size_t>> close;  // distance, index
  for (size_t i = 0; i < names.size(); ++i) {
    const size_t distance = EditDistance(wanted, names[i]);
    // A name no nearer than rewriting it whole is no guess at all.
    if (distance <= allowed && distance < std::max(wanted.size(), names[i].size()))
      close.push_back({distance, i});
  }
  // Stable, so names at equal distance keep their given order.
  std::stable_sort(close.begin(), close.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string> closest;
  for (const auto& [distance, index] : close) {
    if (closest.size() == most) break;
    // A name listed twice counts once and takes no second place.
    if (std::find(closest.begin(), closest.end(), names[index]) == closest.end())
      closest.push_back(names[index]);
  }
  return closest;
}

std::string DidYouMean(std::string_view wanted, const std::vector<std::string>& names) {
  const std::vector<std::string> closest = ClosestNames(wanted, names);
  if (closest.empty()) return "";
  std::string text = "; did you mean ";
  for (size_t i = 0; i < closest.size(); ++i) {
    // Three names read "'a', 'b' or 'c'"; two read "'a' or 'b'".
    if (i > 0) text += i + 1 == closest.size() ? " or " : ", ";
    text += "'" + closest[i] + "'";
  }
  return text + "?";
}
