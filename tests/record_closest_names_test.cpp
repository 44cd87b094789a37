// "Did you mean ...": the edit distance and the choice of the names close
// enough to be what the user meant.
#include <gtest/gtest.h>

#include "record/closest_names.h"
#include "tests/support/case_name.h"

namespace {

struct DistanceCase {
  const char* a;
  const char* b;
  size_t distance;
};
void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.a << " " << c.b; }

class EditDistanceTest : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(EditDistanceTest, CountsTheFewestEditsBothWays) {
  const DistanceCase& c = GetParam();
  EXPECT_EQ(EditDistance(c.a, c.b), c.distance);
  EXPECT_EQ(EditDistance(c.b, c.a), c.distance);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditDistanceTest,
    ::testing::Values(DistanceCase{"", "", 0}, DistanceCase{"", "gap", 3}, DistanceCase{"gap.x", "gap.x", 0},
                      DistanceCase{"gap.x", "GAP.X", 0},          // case does not count
                      DistanceCase{"gap.z", "gap.x", 1},          // a substitution
                      DistanceCase{"gapx", "gap.x", 1},           // an insertion
                      DistanceCase{"gap..x", "gap.x", 1},         // a deletion
                      DistanceCase{"gpa.x", "gap.x", 1},          // two neighbours swapped
                      DistanceCase{"jitter.x", "jitter-angle", 6},
                      DistanceCase{"kitten", "sitting", 3}, DistanceCase{"ca", "abc", 3}),
    test::PrintedName());

struct ClosestCase {
  const char* wanted;
  std::vector<std::string> names;
  std::vector<std::string> closest;
};
void PrintTo(const ClosestCase& c, std::ostream* out) { *out << c.wanted; }

class ClosestNamesTest : public ::testing::TestWithParam<ClosestCase> {};

TEST_P(ClosestNamesTest, PicksTheNearOnesNearestFirst) {
  const ClosestCase& c = GetParam();
  EXPECT_EQ(ClosestNames(c.wanted, c.names), c.closest);
}

const std::vector<std::string> kValueNames = {"symbols", "start.x", "start.y", "gap.x", "gap.y", "layer:gap.x",
                                              "row:gap.x", "jitter.x", "jitter.y", "layers", "preview"};

INSTANTIATE_TEST_SUITE_P(
    Table, ClosestNamesTest,
    ::testing::Values(
        // Ties keep the order given; farther names come after.
        ClosestCase{"gap.z", kValueNames, {"gap.x", "gap.y"}},
        ClosestCase{"Gap.X", kValueNames, {"gap.x", "gap.y"}},
        ClosestCase{"symbol", kValueNames, {"symbols"}},
        ClosestCase{"layer", kValueNames, {"layers"}},
        ClosestCase{"layer:gapx", kValueNames, {"layer:gap.x"}},
        ClosestCase{"jiter.x", kValueNames, {"jitter.x", "jitter.y"}},
        // Nothing near: no guess at all, rather than any name at all.
        ClosestCase{"bogus", kValueNames, {}}, ClosestCase{"x", kValueNames, {}},
        ClosestCase{"", kValueNames, {}},
        // Long names allow more edits: a third of the length.
        ClosestCase{"equal row colum grd", {"Basic Default settings", "Equal row column grid", "Total Reset"},
                    {"Equal row column grid"}},
        // At most three, the nearest first.
        ClosestCase{"ab", {"abc", "abd", "ab", "abe", "abf"}, {"ab", "abc", "abd"}}),
    test::PrintedName());

TEST(DidYouMean, JoinsTheClosestNamesOrSaysNothing) {
  EXPECT_EQ(DidYouMean("gap.z", kValueNames), "; did you mean 'gap.x' or 'gap.y'?");
  EXPECT_EQ(DidYouMean("symbol", kValueNames), "; did you mean 'symbols'?");
  EXPECT_EQ(DidYouMean("ab", {"abc", "abd", "abe"}), "; did you mean 'abc', 'abd' or 'abe'?");
  EXPECT_EQ(DidYouMean("bogus", kValueNames), "");
}

}  // namespace
