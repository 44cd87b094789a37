// "Did you mean ...": the known names nearest to a name that is not one of
// them, by edit distance, so that a typing slip gets a useful answer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The number of single-character insertions, deletions, substitutions and
// swaps of two neighbouring characters that turn a into b, ignoring the
// case of ASCII letters.
size_t EditDistance(std::string_view a, std::string_view b);

// The names close enough to `wanted` to be what was meant (at most a third
// of its length away, and at least 2 edits allowed for a short name), the
// nearest first, names at the same distance in the order given; at most
// `most` of them.
std::vector<std::string> ClosestNames(std::string_view wanted, const std::vector<std::string>& names,
                                      size_t most = 3);

// "; did you mean 'a' or 'b'?" for the closest names, or "" when none is close.
std::string DidYouMean(std::string_view wanted, const std::vector<std::string>& names);
