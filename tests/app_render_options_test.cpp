// "quillane render": every option end to end, from the command line to the
// document it writes. The built-in document has six symbols; the defaults
// make one row of ten instances from (100, 100), 20 points apart.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "tests/support/command_line.h"

namespace {

using nlohmann::json;
using test::RunQuillane;

// One row of the option table. The name becomes the generated test's name, so it must be unique
// and made only of letters, digits and underscores. The arguments go between "render" and the
// fixed seed and output flags, and check inspects the parsed JSON document.
struct OptionCase {
  const char* name;
  std::string arguments;
  std::function<void(const json& document)> check;
};
// gtest finds this overload by argument-dependent lookup, so a failing case prints as its name
// rather than as a dump of the struct's bytes.
void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

// Every art of the document, bottom layer first, back to front.
std::vector<json> AllArt(const json& document) {
  // Arts of later layers follow those of earlier ones, so index k runs across layers; the checks
  // that compare art k with k % 6 rely on this order.
  std::vector<json> art;
  for (const json& layer : document["layers"])
    for (const json& a : layer["art"]) art.push_back(a);
  return art;
}

// Takes component index of the array field from every art, in order: for example, field "center"
// with index 0 gives the x of each art.
std::vector<double> Column(const std::vector<json>& art, const char* field, int index) {
  std::vector<double> values;
  for (const json& a : art) values.push_back(a[field][index].get<double>());
  return values;
}

// An arithmetic series: Steps(100, 20, 3) gives {100, 120, 140}, and a count of 0 gives an empty
// vector.
std::vector<double> Steps(double from, double step, int count) {
  std::vector<double> values;
  for (int k = 0; k < count; ++k) values.push_back(from + step * k);
  return values;
}

// The ASSERT returns only from this helper, so the calling check goes on after a size mismatch.
// For count 4 and step 20 it expects x values {100, 120, 140, 160}, all with y 100.
void ExpectOneRowOf(const json& document, int count, double step) {
  const auto art = AllArt(document);
  ASSERT_EQ(art.size(), static_cast<size_t>(count));
  // Doubles are compared exactly, not within a tolerance, so the program must produce these very
  // sums.
  EXPECT_EQ(Column(art, "center", 0), Steps(100, step, count));
  EXPECT_EQ(Column(art, "center", 1), std::vector<double>(static_cast<size_t>(count), 100.0));
}

// The rotation of an art's matrix, in degrees.
double Degrees(const json& art) {
  // atan2 of matrix entries 1 and 0 yields the angle in (-180, 180]: an unrotated matrix {1, 0,
  // ...} gives 0, and {0, 1, ...} gives 90. A half turn comes out as +180 or -180 depending on the
  // sign of the zero in entry 1.
  return std::atan2(art["matrix"][1].get<double>(), art["matrix"][0].get<double>()) * 180.0 / M_PI;
}

// Each entry runs once through RenderOption below, always with seed 11, so the random cases see
// the same draws on every run.
const OptionCase kCases[] = {
    {"Defaults", "",
     [](const json& d) {
       // Ten arts, x running 100, 120, ..., 280, all at y 100.
       ExpectOneRowOf(d, 10, 20);
       const auto art = AllArt(d);
       for (size_t k = 0; k < art.size(); ++k) {
         EXPECT_EQ(art[k]["kind"], "instance");
         // With six symbols and ten slots the indices cycle 0..5 and then 0..3.
         EXPECT_EQ(art[k]["symbol"].get<size_t>(), k % 6) << k;  // "Ordered" is on
       }
     }},
    {"SymbolsPerRow", "--set symbols=5", [](const json& d) { ExpectOneRowOf(d, 5, 20); }},
    {"HeadlinePrefixIsTheFirstPage", "--set headline:symbols=3", [](const json& d) { ExpectOneRowOf(d, 3, 20); }},
    {"RowsOnTheRowPage", "--set row:symbols=3 --set symbols=4",
     [](const json& d) {
       const auto art = AllArt(d);
       // Three rows of four give twelve arts, with the rows 20 points apart in y.
       ASSERT_EQ(art.size(), 12u);
       const auto ys = Column(art, "center", 1);
       EXPECT_EQ(std::set<double>(ys.begin(), ys.end()), (std::set<double>{100, 120, 140}));
     }},
    {"StartAndGap", "--set start.x=-50 --set start.y=7.5 --set gap.x=35 --set symbols=3",
     [](const json& d) {
       const auto art = AllArt(d);
       ASSERT_EQ(art.size(), 3u);
       // From x -50 in steps of 35: -50, -15, 20; y stays at the start value 7.5.
       EXPECT_EQ(Column(art, "center", 0), (std::vector<double>{-50, -15, 20}));
       EXPECT_EQ(Column(art, "center", 1), (std::vector<double>{7.5, 7.5, 7.5}));
     }},
    {"VerticalGap", "--set gap.y=-10 --set symbols=3",
     [](const json& d) { EXPECT_EQ(Column(AllArt(d), "center", 1), (std::vector<double>{100, 90, 80})); }},
    {"LayersOption", "--layers 2",
     [](const json& d) {
       // The count given to --layers adds to the first layer, so 2 gives three layers, each
       // holding the full row of ten.
       ASSERT_EQ(d["layers"].size(), 3u);
       for (const json& layer : d["layers"]) EXPECT_EQ(layer["art"].size(), 10u);
     }},
    {"LayersBySet", "--set layers=1", [](const json& d) { EXPECT_EQ(d["layers"].size(), 2u); }},
    {"GapGrowsFromLayerToLayer", "--layers 1 --set layer:gap.x=5 --set symbols=3",
     [](const json& d) {
       ASSERT_EQ(d["layers"].size(), 2u);
       // layer:gap.x=5 widens the step by 5 on each further layer: 20 in the first layer, 25 in
       // the second.
       EXPECT_EQ(Column(d["layers"][0]["art"].get<std::vector<json>>(), "center", 0), Steps(100, 20, 3));
       EXPECT_EQ(Column(d["layers"][1]["art"].get<std::vector<json>>(), "center", 0), Steps(100, 25, 3));
     }},
    {"SetupScale", "--set setup.scale=50",
     [](const json& d) {
       for (const json& a : AllArt(d)) {
         // The scale is a percentage: 50 puts 0.5 on both diagonal entries of every matrix.
         EXPECT_EQ(a["matrix"][0].get<double>(), 0.5);
         EXPECT_EQ(a["matrix"][3].get<double>(), 0.5);
       }
     }},
    {"SetupAngle", "--set setup.angle=90 --set symbols=2",
     [](const json& d) {
       // NEAR, because the angle is read back from the matrix's cosine and sine.
       for (const json& a : AllArt(d)) EXPECT_NEAR(Degrees(a), 90, 1e-4);
     }},
    {"StepScaleShrinksFromSymbolToSymbol", "--set step.scale=90 --set symbols=4",
     [](const json& d) {
       // Each symbol is scaled by 90% of the one before: 1, 0.9, 0.81, 0.729.
       const auto scales = Column(AllArt(d), "matrix", 0);
       ASSERT_EQ(scales.size(), 4u);
       for (size_t k = 0; k < scales.size(); ++k) EXPECT_NEAR(scales[k], std::pow(0.9, k), 1e-6) << k;
     }},
    {"PulseStartsTheStepAgain", "--set step.angle=10 --set pulse=1 --set symbols=4",
     [](const json& d) {
       const auto art = AllArt(d);
       ASSERT_EQ(art.size(), 4u);
       // The expected angles restart the 10-degree step every second symbol: 0, 10, 0, 10.
       const double expected[] = {0, 10, 0, 10};
       for (size_t k = 0; k < art.size(); ++k) EXPECT_NEAR(Degrees(art[k]), expected[k], 1e-4) << k;
     }},
    {"JitterAngleStaysWithinItsAmplitude", "--set jitter-angle=45",
     [](const json& d) {
       std::set<double> angles;
       for (const json& a : AllArt(d)) {
         // The small tolerance absorbs rounding in the matrix; collecting the angles in a set then
         // shows the jitter actually varied them.
         EXPECT_LE(std::abs(Degrees(a)), 45 + 1e-4);
         angles.insert(Degrees(a));
       }
       EXPECT_GT(angles.size(), 1u);
     }},
    {"FillById", "--fill 4", [](const json& d) {
       // Five of the ten slots stay, every other one, so x advances by 40.
       EXPECT_EQ(Column(AllArt(d), "center", 0), (std::vector<double>{100, 140, 180, 220, 260}));
     }},
    {"FillByTextIgnoresCaseAndBlanks", "--fill '  FILL alternate SLOTS '", [](const json& d) {
       // The leading and trailing blanks and the mixed case must give the same result as id 4.
       EXPECT_EQ(Column(AllArt(d), "center", 0), (std::vector<double>{100, 140, 180, 220, 260}));
     }},
    {"FillThirdSlot", "--fill 'Fill third slot'", [](const json& d) {
       // Slots 0, 3, 6 and 9 stay, so x advances by 60.
       EXPECT_EQ(Column(AllArt(d), "center", 0), (std::vector<double>{100, 160, 220, 280}));
     }},
    {"BreakLink", "--break-link",
     [](const json& d) {
       const auto art = AllArt(d);
       ASSERT_EQ(art.size(), 10u);
       // Breaking the link writes each of the ten as a group instead of an instance.
       for (const json& a : art) EXPECT_EQ(a["kind"], "group");
     }},
    {"BreakLinkBySet", "--set break-link=on", [](const json& d) {
       for (const json& a : AllArt(d)) EXPECT_EQ(a["kind"], "group");
     }},
    {"NotOrderedTakesTheSelectedSymbol", "--no-ordered",
     [](const json& d) {
       // With ordering off, every slot uses symbol 0, the one selected.
       for (const json& a : AllArt(d)) EXPECT_EQ(a["symbol"].get<int>(), 0);
     }},
    {"OrderedAgainAfterAPresetThatKeepsIt", "--preset 6 --ordered",
     [](const json& d) {
       const auto art = AllArt(d);
       // The later --ordered overrides what the preset set, so the 0..5 cycle returns.
       for (size_t k = 0; k < art.size(); ++k) EXPECT_EQ(art[k]["symbol"].get<size_t>(), k % 6);
     }},
    {"EveryPassStartsWithTheNextSymbol", "--layers 2 --no-ordered --set layer:ordered=on --set symbols=3",
     [](const json& d) {
       // Two extra layers make three. Each layer must use a single symbol, and the three layers
       // must use three different ones.
       ASSERT_EQ(d["layers"].size(), 3u);
       std::set<int> perLayer;
       for (const json& layer : d["layers"]) {
         std::set<int> symbols;
         for (const json& a : layer["art"]) symbols.insert(a["symbol"].get<int>());
         ASSERT_EQ(symbols.size(), 1u);
         perLayer.insert(*symbols.begin());
       }
       EXPECT_EQ(perLayer.size(), 3u);
     }},
    {"RandomSymbols", "--random-symbols",
     [](const json& d) {
       std::vector<int> symbols, ordered;
       const auto art = AllArt(d);
       for (size_t k = 0; k < art.size(); ++k) {
         symbols.push_back(art[k]["symbol"].get<int>());
         ordered.push_back(static_cast<int>(k % 6));
       }
       // Differing from the ordered cycle while using more than one symbol shows the choice is
       // random; the fixed seed makes the outcome repeatable.
       EXPECT_NE(symbols, ordered);
       EXPECT_GT(std::set<int>(symbols.begin(), symbols.end()).size(), 1u);
     }},
    {"RandomCountStaysBelowTheCount", "--random-count",
     [](const json& d) {
       // Out of the default ten slots, a random count lands between 1 and 9.
       const size_t count = AllArt(d).size();
       EXPECT_GE(count, 1u);
       EXPECT_LE(count, 9u);
     }},
    {"ProportionalScaleUnlinked", "--no-link-proportional --set jitter-scale.y=50",
     [](const json& d) {
       bool differs = false;
       // Unlinked, at least one art must end with a horizontal scale different from its vertical
       // scale.
       for (const json& a : AllArt(d)) differs |= a["matrix"][0] != a["matrix"][3];
       EXPECT_TRUE(differs);
     }},
    {"ProportionalScaleLinked", "--link-proportional --set jitter-scale.x=50",
     [](const json& d) {
       // Linked, jitter given only on x must still reach y equally, keeping every art's two scales
       // the same.
       for (const json& a : AllArt(d)) EXPECT_EQ(a["matrix"][0], a["matrix"][3]);
     }},
    {"PreviewOffStillMakesTheResult", "--set preview=off --set symbols=4", [](const json& d) { ExpectOneRowOf(d, 4, 20); }},
    {"PresetById", "--preset 12",
     [](const json& d) {
       // A hundred arts spread over ten distinct y values.
       const auto art = AllArt(d);
       ASSERT_EQ(art.size(), 100u);
       const auto ys = Column(art, "center", 1);
       EXPECT_EQ(std::set<double>(ys.begin(), ys.end()).size(), 10u);
     }},
    {"PresetByTextIgnoresCaseAndBlanks", "--preset '  EQUAL ROW column GRID '", [](const json& d) {
       EXPECT_EQ(AllArt(d).size(), 100u);
     }},
    {"PresetTwoRowsReflected", "--preset 'two rows/reflected'",
     [](const json& d) {
       const auto art = AllArt(d);
       ASSERT_EQ(art.size(), 20u);
       // The first ten arts are unrotated and the next ten turned a half turn; abs() accepts
       // either sign of 180.
       for (size_t k = 0; k < art.size(); ++k) EXPECT_NEAR(std::abs(Degrees(art[k])), k < 10 ? 0 : 180, 1e-4) << k;
     }},
    {"ValuesAfterThePreset", "--preset 12 --set row:symbols=3 --set symbols=2", [](const json& d) {
       // Values set after the preset override it: 3 rows of 2 give 6 arts.
       EXPECT_EQ(AllArt(d).size(), 6u);
     }},
    {"RowAngleOnTheRowPage", "--preset 15 --set row:setup.angle=90 --set symbols=2",
     [](const json& d) {
       const auto art = AllArt(d);
       ASSERT_EQ(art.size(), 4u);
       // Only the second row takes the 90-degree row angle.
       const double expected[] = {0, 0, 90, 90};
       for (size_t k = 0; k < art.size(); ++k) EXPECT_NEAR(Degrees(art[k]), expected[k], 1e-4) << k;
     }},
    {"ValueAtTheTopOfItsRange", "--set symbols=200 --set gap.x=-200", [](const json& d) {
       const auto art = AllArt(d);
       ASSERT_EQ(art.size(), 200u);
       // The last of 200 arts sits at 100 - 200 * 199 = -39700.
       EXPECT_EQ(art.back()["center"][0].get<double>(), 100 - 200.0 * 199);
     }},
};

class RenderOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(RenderOption, WritesTheDocumentItAsksFor) {
  const OptionCase& c = GetParam();
  const std::string folder = test::TestFolder();
  const std::string svg = folder + "/out.svg", jsonPath = folder + "/out.json";
  // The case's arguments come before the fixed flags, and seed 11 makes every random case
  // deterministic.
  const auto result = RunQuillane("render " + c.arguments + " --seed 11 -o " + svg + " --json " + jsonPath);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The summary on standard error must name both the seed and the SVG path.
  EXPECT_NE(result.err.find("seed 11"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(svg), std::string::npos) << result.err;
  const json document = json::parse(test::ReadFile(jsonPath));
  c.check(document);
  // Every case must also write an SVG picture, not only the JSON.
  EXPECT_NE(test::ReadFile(svg).find("<svg "), std::string::npos);
}

// The case name becomes the test name, as in
// RenderOption/WritesTheDocumentItAsksFor/Table.Defaults style names.
INSTANTIATE_TEST_SUITE_P(Table, RenderOption, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OptionCase>& tested) { return tested.param.name; });

TEST(RenderSummary, CountsInstancesLayersAndNamesTheSeedAndFiles) {
  const std::string folder = test::TestFolder();
  const auto result = RunQuillane("render --layers 1 --set symbols=3 --seed 4 -o " + folder + "/a.svg --json " +
                                  folder + "/a.json");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Three symbols in each of two layers give 6 instances. The whole summary line is compared, and
  // standard output must stay empty.
  EXPECT_EQ(result.err, "quillane render: 6 instances in 2 layers, seed 4 -> " + folder + "/a.svg, " + folder +
                            "/a.json\n");
  EXPECT_EQ(result.out, "");
}

TEST(RenderSummary, BrokenLinksAreCountedAsGroups) {
  const std::string folder = test::TestFolder();
  const auto result = RunQuillane("render --break-link --seed 4 -o " + folder + "/a.svg");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // With broken links the summary counts groups of plain artwork, in the singular "layer" for one.
  EXPECT_NE(result.err.find("10 groups of plain artwork in 1 layer"), std::string::npos) << result.err;
}

}  // namespace
