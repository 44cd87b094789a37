// "quillane render" makes a design from its values and its seed alone:
// the number and order of the edits that led to the values change nothing,
// every output records the design, and --from renders it again.
#include <gtest/gtest.h>

#include "tests/support/command_line.h"
#include "tests/support/design_text.h"

namespace {

using test::RunQuillane;

struct Files {
  std::string svg, json;
};

// Runs render with the given arguments and writes FOLDER/NAME.svg and FOLDER/NAME.json. The exit
// code is checked with EXPECT rather than ASSERT, so a failed run still returns whatever the reads
// give. The arguments go into one command string, which is why values with spaces in the tables
// carry their own single quotes.
Files Render(const std::string& folder, const std::string& name, const std::string& arguments) {
  const auto result = RunQuillane("render " + arguments + " -o " + folder + "/" + name + ".svg --json " + folder +
                                  "/" + name + ".json");
  EXPECT_EQ(result.exitCode, 0) << arguments << "\n" << result.err;
  return {test::ReadFile(folder + "/" + name + ".svg"), test::ReadFile(folder + "/" + name + ".json")};
}

// Two ways to the same final values and seed.
struct SameDesign {
  // Printed by PrintTo and used as the instantiated test's name, so it must stay a valid gtest
  // name: letters, digits and underscores only.
  const char* name;
  // Two argument lists that must end at the same values and seed; the second reaches them through
  // overridden, repeated or reordered edits.
  std::string first, second;
};
// Prints only the case name, so a failure message names the case instead of dumping the struct's
// bytes.
void PrintTo(const SameDesign& c, std::ostream* out) { *out << c.name; }

// Later edits win in each second list. In RepeatedAndReorderedValues, gap.x goes 30 then 20 and
// jitter.x goes 3, 5 and 5, ending at the first list's values. FillModeOptionOrValue holds only if
// the fill name given last selects the same mode as --fill 2, since fill=4 is replaced.
// CheckBoxesInAnyOrder makes --no-ordered equal ordered=off. NamesInAnyCase makes Gap.X equal
// gap.x.
const SameDesign kSameDesigns[] = {
    {"RepeatedAndReorderedValues", "--set jitter.x=5 --set gap.x=20 --seed 7",
     "--set gap.x=30 --set jitter.x=3 --set jitter.x=5 --set gap.x=20 --seed 7"},
    {"ValuesOnEveryPage",
     "--layers 2 --set row:symbols=3 --set layer:jitter-angle=10 --set jitter.y=8 --set jitter-angle=20 --seed 3",
     "--set jitter-angle=5 --set row:symbols=2 --set jitter-angle=20 --set layer:jitter-angle=10 --set jitter.y=8 "
     "--set row:symbols=3 --set layers=2 --seed 3"},
    {"AfterAPreset", "--preset 9 --set jitter.x=12 --seed 11",
     "--preset 9 --set jitter.x=1 --set symbols=30 --set symbols=10 --set jitter.x=12 --seed 11"},
    {"FillModeOptionOrValue", "--fill 2 --set jitter-scale.x=40 --seed 5",
     "--set jitter-scale.x=40 --set fill=4 --set 'fill=fill slots random 70-30' --seed 5"},
    {"CheckBoxesInAnyOrder",
     "--random-symbols --no-ordered --set layer:random-symbols=on --set random-count=on --layers 1 --seed 13",
     "--layers 1 --set random-count=on --set layer:random-symbols=on --set ordered=off --set random-symbols=on "
     "--seed 13"},
    {"CheckBoxesTickedAndUnticked", "--break-link --set jitter.x=2 --seed 4",
     "--set break-link=off --set jitter.x=2 --set random-count=on --set break-link=on --set random-count=off "
     "--seed 4"},
    {"NamesInAnyCase", "--set Gap.X=25 --set ROW:symbols=2 --seed 6", "--set gap.x=25 --set row:symbols=2 --seed 6"},
    {"PreviewLeftAsItWasOrTickedAgain", "--set jitter.x=9 --seed 8",
     "--set preview=off --set jitter.x=9 --set preview=on --seed 8"},
};

// Empty fixture; it exists only so that TEST_P can take a SameDesign.
class RenderDesign : public ::testing::TestWithParam<SameDesign> {};

TEST_P(RenderDesign, TheSameFinalValuesAndSeedWriteIdenticalFiles) {
  const SameDesign& c = GetParam();
  const std::string folder = test::TestFolder();
  // Both renders share one folder, and their different base names keep the second from overwriting
  // the first.
  const Files first = Render(folder, "first", c.first);
  const Files second = Render(folder, "second", c.second);
  // The search text matches only an art array whose first element starts on the next line, so a
  // render with no art fails here. Without this check, two empty drawings would pass the equality
  // checks below.
  ASSERT_NE(first.json.find("\"art\":[\n{"), std::string::npos) << "the render made art";
  EXPECT_EQ(first.svg, second.svg);
  EXPECT_EQ(first.json, second.json);
}

// The lambda names each instance after the case, e.g.
// Table/RenderDesign.AfterAPreset/RepeatedAndReorderedValues-style names in gtest's output.
INSTANTIATE_TEST_SUITE_P(Table, RenderDesign, ::testing::ValuesIn(kSameDesigns),
                         [](const ::testing::TestParamInfo<SameDesign>& tested) { return tested.param.name; });

// Counterpart to the table. Equal files prove nothing unless a different seed or value would
// change them. The base uses the first list of RepeatedAndReorderedValues, then changes the seed
// from 7 to 8 or jitter.x from 5 to 6. Only the JSON is compared.
TEST(RenderDesign, AnotherFinalValueOrSeedChangesTheRandomArt) {
  const std::string folder = test::TestFolder();
  const Files base = Render(folder, "base", "--set jitter.x=5 --set gap.x=20 --seed 7");
  EXPECT_NE(base.json, Render(folder, "seed", "--set jitter.x=5 --set gap.x=20 --seed 8").json);
  EXPECT_NE(base.json, Render(folder, "value", "--set jitter.x=6 --set gap.x=20 --seed 7").json);
}

// The result is one generation from the final record right after the seed:
// the same as the host repeating the filter (a lone go) on that record.
TEST(RenderDesign, TheResultIsALoneGoOnTheFinalRecordWithTheSeed) {
  const std::string folder = test::TestFolder();
  const Files render = Render(folder, "render", "--preset 3 --fill 1 --set jitter.x=4 --set row:symbols=2 --seed 9");
  // The session script starts the host, sets the parameters by their host names, sets the seed
  // immediately before a single go, exports JSON, and shuts down. Its values must reproduce the
  // render's final record for the equality below to hold.
  test::WriteFile(folder + "/session.txt",
                  "startup\nparam preset 3\nparam jitterAngle 90\nparam fillMode 1\nparam jitterX 4\n"
                  "param row:symbols 2\nseed 9\ngo\nexport json " + folder + "/go.json\nshutdown\n");
  // The script's own exit code comes first; if the session fails, go.json would be missing and the
  // comparison would mean nothing.
  const auto run = RunQuillane("run " + folder + "/session.txt");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  // Both sides pass through test::WithoutDesign, so whatever that removes is left out of the
  // comparison.
  EXPECT_EQ(test::WithoutDesign(render.json), test::WithoutDesign(test::ReadFile(folder + "/go.json")));
}

// A value the arrangement never reads is entered all the same, with a
// warning; the art is the same as without it.
TEST(RenderDesign, AValueWithoutEffectIsTakenWithAWarning) {
  // Each setting is a row: value that the test expects render to accept with a warning and without
  // any change to the art.
  const char* const kNoEffect[] = {"row:jitter.x=5", "row:jitter-angle=30", "row:step.scale=50", "row:pulse=3",
                                   "row:random-symbols=on", "row:ordered=on"};
  const std::string folder = test::TestFolder();
  // Baseline without the extra value, rendered with the same row:symbols, jitter.x and seed.
  const Files plain = Render(folder, "plain", "--set row:symbols=3 --set jitter.x=4 --seed 2");
  for (const char* setting : kNoEffect) {
    // All cases reuse x.svg and x.json. Each run overwrites them, so each check reads the file
    // from its own run.
    const auto result = RunQuillane("render --set row:symbols=3 --set jitter.x=4 --set " + std::string(setting) +
                                    " --seed 2 -o " + folder + "/x.svg --json " + folder + "/x.json");
    ASSERT_EQ(result.exitCode, 0) << setting << "\n" << result.err;
    // The warning must quote the name exactly as given. For example, "row:jitter.x=5" is cut at
    // '=' to "row:jitter.x".
    const std::string name = std::string(setting).substr(0, std::string(setting).find('='));
    EXPECT_NE(result.err.find("warning: " + name + " has no effect"), std::string::npos) << result.err;
    const std::string json = test::ReadFile(folder + "/x.json");
    // The comparison starts at "symbols":[, so the earlier part of the JSON, which may record the
    // extra value, is allowed to differ, while the symbols and art after it must match the
    // baseline.
    EXPECT_EQ(json.substr(json.find("\"symbols\":[")), plain.json.substr(plain.json.find("\"symbols\":[")))
        << setting;
  }
  // Control case: row:gap.x is a value the arrangement reads, so stderr must hold no warning at
  // all.
  const auto used = RunQuillane("render --set row:gap.x=5 -o " + folder + "/y.svg");
  ASSERT_EQ(used.exitCode, 0) << used.err;
  EXPECT_EQ(used.err.find("warning"), std::string::npos) << used.err;
}

// --- --from ---

// A design in the fixed form of an SVG written by quillane, with a part of
// the values (the others keep their defaults).
std::string SvgWithDesign(const std::string& values, const std::string& symbols, const std::string& seed) {
  // values and symbols are raw XML fragments inserted in that order inside quillane:design. seed
  // goes into the attribute unescaped, which lets BadSeed pass the non-numeric "seven".
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:quillane=\"urn:x-quillane:design\" viewBox=\"0 0 10 10\">"
         "<metadata><quillane:design seed=\"" + seed + "\">" + values + symbols +
         "</quillane:design></metadata><defs/><g/></svg>\n";
}

// The six built-in symbols in the order the design records them.
// BuiltInSymbolsTellToLeaveOutTheSymbolFiles expects an error listing them starting "(Circle,
// Square".
const std::string kBuiltInSymbols =
    "<quillane:symbol name=\"Circle\"/><quillane:symbol name=\"Square\"/><quillane:symbol name=\"Triangle\"/>"
    "<quillane:symbol name=\"Star\"/><quillane:symbol name=\"Diamond\"/><quillane:symbol name=\"Hexagon\"/>";

// The same six names in the JSON design form, in the same order as the SVG list.
const std::string kBuiltInSymbolsJson =
    "[{\"name\":\"Circle\"},{\"name\":\"Square\"},{\"name\":\"Triangle\"},{\"name\":\"Star\"},"
    "{\"name\":\"Diamond\"},{\"name\":\"Hexagon\"}]";

TEST(RenderFrom, ADesignInAnSvgOrJsonFileRendersAsItsValuesAndSeed) {
  const std::string folder = test::TestFolder();
  // The SVG and JSON designs hold the same five values and seed 7. break-link and fill are given
  // as text ("on" and a fill mode name), while the direct render uses --break-link and --fill 4,
  // so the test also requires the two spellings to mean the same.
  test::WriteFile(folder + "/design.svg",
                  SvgWithDesign("<quillane:value name=\"gap.x\" value=\"20\"/>"
                                "<quillane:value name=\"jitter.x\" value=\"5\"/>"
                                "<quillane:value name=\"row:symbols\" value=\"2\"/>"
                                "<quillane:value name=\"break-link\" value=\"on\"/>"
                                "<quillane:value name=\"fill\" value=\"Fill alternate slots\"/>",
                                kBuiltInSymbols, "7"));
  test::WriteFile(folder + "/design.json",
                  "{\"seed\":7,\"parameters\":{\"gap.x\":\"20\",\"jitter.x\":\"5\",\"row:symbols\":\"2\","
                  "\"break-link\":\"on\",\"fill\":\"Fill alternate slots\"},\"symbols\":" +
                      kBuiltInSymbolsJson + ",\"layers\":[{\"name\":\"Layer 1\",\"art\":[]}]}\n");
  const Files direct = Render(folder, "direct",
                              "--set gap.x=20 --set jitter.x=5 --set row:symbols=2 --break-link --fill 4 --seed 7");
  // Requires a group in the direct render, so the equalities below compare real art rather than
  // empty drawings.
  ASSERT_NE(direct.json.find("\"kind\":\"group\""), std::string::npos);
  // Both sources write to "again", and each result is compared before the next run overwrites it.
  for (const char* from : {"design.svg", "design.json"}) {
    const Files again = Render(folder, "again", "--from " + folder + "/" + from);
    EXPECT_EQ(again.svg, direct.svg) << from;
    EXPECT_EQ(again.json, direct.json) << from;
  }
  // Further values and another seed go on top.
  const Files changed = Render(folder, "changed", "--set gap.x=20 --set jitter.x=9 --set row:symbols=2 --break-link "
                                                  "--fill 4 --set symbols=4 --seed 8");
  const Files onTop = Render(folder, "ontop", "--from " + folder + "/design.svg --set jitter.x=9 --set symbols=4 "
                                              "--seed 8");
  EXPECT_EQ(onTop.svg, changed.svg);
  EXPECT_EQ(onTop.json, changed.json);
}

// The files render writes render again byte for byte, from the SVG and from
// the JSON.
TEST(RenderFrom, WhatRenderWroteRendersAgainByteForByte) {
  const std::string folder = test::TestFolder();
  // Decimal values such as 12.5, -3.25 and 87.125 are exact binary fractions. A byte-for-byte
  // round trip through the recorded text is therefore expected, and a negative layer value is
  // included.
  const Files first = Render(folder, "first",
                             "--preset 13 --fill 3 --layers 2 --set jitter-angle=12.5 --set layer:gap.y=-3.25 "
                             "--set random-symbols=on --set row:setup.scale=87.125 --seed 21");
  // Without a recorded design, --from below would fail for a reason other than the one this test
  // is about.
  ASSERT_NE(first.svg.find("<metadata>"), std::string::npos) << "the SVG records no design";
  ASSERT_NE(first.json.find("\"parameters\""), std::string::npos) << "the JSON records no design";
  for (const char* from : {"first.svg", "first.json"}) {
    const Files again = Render(folder, "again", "--from " + folder + "/" + from);
    EXPECT_EQ(again.svg, first.svg) << from;
    EXPECT_EQ(again.json, first.json) << from;
  }
}

struct FromError {
  const char* name;
  // The first character picks the extension, so " 7" in JsonNumber becomes from.json, and "<svg"
  // becomes from.svg.
  std::string file;       // written as from.svg when it starts with '<', else from.json; "": no file
  std::string arguments;  // more arguments
  // Each string must appear somewhere in stderr; it does not have to appear in order or stand
  // alone.
  std::vector<std::string> said;
};
void PrintTo(const FromError& c, std::ostream* out) { *out << c.name; }

// The table covers three kinds of failure: files that are not designs, designs with bad contents,
// and conflicts between the file and the command line (--preset, or symbol files that differ from
// those the design names).
const FromError kFromErrors[] = {
    {"NoDesign", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>", "", {"records no design"}},
    {"NoDesignInJson", "{\"symbols\":[],\"layers\":[]}", "", {"records no design"}},
    {"NotXml", "<svg", "", {"not well-formed XML"}},
    {"JsonArray", "[{\"seed\": 1, \"parameters\": {}}]", "", {"from.json: a JSON array, not an object"}},
    {"JsonText", "\"seed\"", "", {"from.json: a JSON string, not an object"}},
    {"JsonNumber", " 7", "", {"from.json: a JSON number, not an object"}},
    {"JsonCut", "{\"seed\": ", "", {"from.json: not a JSON document"}},
    {"Missing", "", "", {"missing.svg: cannot be read: No such file or directory"}},
    {"BadSeed", SvgWithDesign("", kBuiltInSymbols, "seven"), "", {"seed 'seven'"}},
    {"UnknownValue", SvgWithDesign("<quillane:value name=\"gap.z\" value=\"1\"/>", kBuiltInSymbols, "1"), "",
     {"unknown parameter 'gap.z'", "did you mean 'gap.x'"}},
    {"ValueOutOfRange", SvgWithDesign("<quillane:value name=\"symbols\" value=\"500\"/>", kBuiltInSymbols, "1"), "",
     {"symbols=500 is not allowed"}},
    {"WithAPreset", SvgWithDesign("", kBuiltInSymbols, "1"), "--preset 3", {"--from", "--preset"}},
    {"OtherSymbolsThanTheBuiltIn",
     SvgWithDesign("", "<quillane:symbol name=\"leaf\"/><quillane:symbol name=\"drop\"/>", "1"), "",
     {"made with the symbols leaf, drop", "give --symbols leaf.svg drop.svg"}},
};

class RenderFromError : public ::testing::TestWithParam<FromError> {};

TEST_P(RenderFromError, NamesTheProblemAndWritesNothing) {
  const FromError& c = GetParam();
  const std::string folder = test::TestFolder() + "/";
  // With no file text, the path points at missing.svg, which is never written, so the run meets a
  // file that does not exist.
  const std::string from = folder + (c.file.empty() ? "missing.svg" : c.file[0] == '<' ? "from.svg" : "from.json");
  if (!c.file.empty()) test::WriteFile(from, c.file);
  // c.arguments is often empty; the extra options, such as --preset, follow --from.
  const auto result = RunQuillane("render --from " + from + " " + c.arguments + " -o " + folder + "out.svg");
  EXPECT_EQ(result.exitCode, 1) << result.err;
  for (const std::string& text : c.said) EXPECT_NE(result.err.find(text), std::string::npos) << text << "\n" << result.err;
  // The output path must not exist after the refusal, not even as an empty or partial file.
  EXPECT_FALSE(std::filesystem::exists(folder + "out.svg"));
}

INSTANTIATE_TEST_SUITE_P(Table, RenderFromError, ::testing::ValuesIn(kFromErrors),
                         [](const ::testing::TestParamInfo<FromError>& tested) { return tested.param.name; });

// The reverse of OtherSymbolsThanTheBuiltIn: the design uses the built-in symbols, yet symbol
// files are given, which must also be refused with a hint.
TEST(RenderFromError, BuiltInSymbolsTellToLeaveOutTheSymbolFiles) {
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/from.svg", SvgWithDesign("", kBuiltInSymbols, "1"));
  test::WriteFile(folder + "/leaf.svg",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></svg>");
  const auto result = RunQuillane("render --from " + folder + "/from.svg --symbols " + folder + "/leaf.svg -o " +
                                  folder + "/out.svg");
  // This build may be unable to load SVG symbol files; the test is then skipped instead of failing
  // on an unrelated message.
  if (result.err.find("cannot read SVG") != std::string::npos) GTEST_SKIP() << "this build reads no SVG files";
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("made with the built-in symbols (Circle, Square"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("leave out --symbols"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(folder + "/out.svg"));
}

TEST(RenderFrom, ADesignMadeWithTheUsersSymbolsNeedsTheSameFiles) {
  const std::string folder = test::TestFolder();
  // Both symbol files draw the same square, so only their names and order tell them apart.
  const std::string square =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></svg>";
  test::WriteFile(folder + "/leaf.svg", square);
  test::WriteFile(folder + "/drop.svg", square);
  test::WriteFile(folder + "/from.svg",
                  SvgWithDesign("<quillane:value name=\"random-symbols\" value=\"on\"/>",
                                "<quillane:symbol name=\"leaf\"/><quillane:symbol name=\"drop\"/>", "3"));
  const std::string symbols = " --symbols " + folder + "/leaf.svg " + folder + "/drop.svg";
  // The direct render with the same symbols and seed is the reference that the --from render must
  // match byte for byte.
  const auto direct = RunQuillane("render --set random-symbols=on --seed 3" + symbols + " -o " + folder + "/a.svg");
  if (direct.err.find("cannot read SVG") != std::string::npos) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  const auto again = RunQuillane("render --from " + folder + "/from.svg" + symbols + " -o " + folder + "/b.svg");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(test::ReadFile(folder + "/a.svg"), test::ReadFile(folder + "/b.svg"));
  // The files in another order are other symbols.
  const auto swapped = RunQuillane("render --from " + folder + "/from.svg --symbols " + folder + "/drop.svg " +
                                   folder + "/leaf.svg -o " + folder + "/c.svg");
  EXPECT_EQ(swapped.exitCode, 1);
  EXPECT_NE(swapped.err.find("made with the symbols leaf, drop, not with drop, leaf: give --symbols leaf.svg "
                             "drop.svg (in this order), or the symbol library files that hold them"),
            std::string::npos)
      << swapped.err;
  EXPECT_FALSE(std::filesystem::exists(folder + "/c.svg"));
}

}  // namespace
