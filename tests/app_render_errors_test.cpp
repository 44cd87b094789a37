// "quillane render" refuses what it cannot do: it names the problem, exits
// with 1 (bad usage or input) or 2 (the plug-in reported a failure), and
// writes no file at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/command_line.h"

namespace {

using test::RunQuillane;

struct ErrorCase {
  const char* name;
  std::string arguments;
  // 1 for bad usage or input, 2 when the plug-in reported a failure.
  int exitCode;
  std::vector<std::string> said;  // each must be in the message
};
// Prints only the case name so a failure names the case.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// The ranges are probed just past their edges, e.g. symbols=201 against 1 to 200,
// layer:symbols=-51 against -50 to 50, and row:jitter.x=1000.5 against 0 to 1000. Preset ids run 0
// to 17 and fill ids 0 to 10, so 18 and 11 are each one past the last. RangeAfterAPreset shows a
// preset does not widen a range.
const ErrorCase kCases[] = {
    {"UnknownPreset", "--preset 'no such preset'", 1,
     {"unknown preset 'no such preset'", "12  Equal row column grid", "17  Break link with symbols"}},
    {"PresetIdPastTheLast", "--preset 18", 1, {"no preset 18", "0 to 17"}},
    {"PresetCloseToOne", "--preset 'equal row colum grid'", 1,
     {"unknown preset 'equal row colum grid'; did you mean 'Equal row column grid'?", "12  Equal row column grid"}},
    {"FillModeCloseToOne", "--fill 'fill alternat slots'", 1, {"did you mean 'Fill alternate slots'"}},
    {"ParameterCloseToOne", "--set gap.z=1", 1, {"unknown parameter 'gap.z'; did you mean 'gap.x' or 'gap.y'?"}},
    {"FillValueCloseToOne", "--set 'fill=fill thrid slot'", 1, {"did you mean 'Fill third slot'?"}},
    {"UnknownFillMode", "--fill diagonal", 1, {"unknown fill mode 'diagonal'", "10  Fill slots random 50-50 (up to max 3 symbols)"}},
    {"FillIdPastTheLast", "--fill 11", 1, {"no fill mode 11", "0 to 10"}},
    {"UnknownParameter", "--set bogus=1", 1,
     {"unknown parameter 'bogus'", "symbols", "jitter-scale.y", "step.angle", "layer:", "row:", "break-link"}},
    {"UnknownPagePrefix", "--set page3:symbols=1", 1, {"unknown parameter 'page3:symbols'"}},
    {"PagePrefixOnAValueOfEveryPage", "--set row:layers=2", 1, {"'layers' has one value for every page"}},
    {"SetWithoutValue", "--set symbols", 1, {"NAME=VALUE", "'symbols'"}},
    {"NotANumber", "--set gap.x=wide", 1, {"gap.x takes a number, not 'wide'"}},
    {"CheckBoxNeedsOnOrOff", "--set ordered=2", 1, {"ordered is a check box", "on or off"}},
    {"AboveTheRange", "--set symbols=201", 1, {"symbols=201", "1 to 200", "Headline settings"}},
    {"BelowTheRangeOnTheLayerPage", "--set layer:symbols=-51", 1, {"layer:symbols=-51", "-50 to 50", "Layer factor settings"}},
    {"RangeOfTheRowPage", "--set row:jitter.x=1000.5", 1, {"row:jitter.x=1000.5", "0 to 1000", "Basic row settings"}},
    {"FloatRangeOnTheHeadlinePage", "--set jitter.x=-1", 1, {"jitter.x=-1", "0 to 100"}},
    {"FractionForAWholeNumber", "--set pulse=1.5", 1, {"pulse=1.5", "whole number", "-1 to 60"}},
    {"LayersAboveTheRange", "--layers 26", 1, {"layers=26", "0 to 25"}},
    {"RangeAfterAPreset", "--preset 12 --set row:symbols=0", 1, {"row:symbols=0", "1 to 200"}},
    {"BadSeed", "--seed -1", 1, {"seed"}},
    {"OrderedBothWays", "--ordered --no-ordered", 1, {"--no-ordered"}},
    {"UnknownFailingOperation", "--fail Nothing", 1, {"--fail", "Nothing"}},
    {"PluginFailure", "--fail NewHandle", 2,
     {"the plug-in reported a failure", "\"FAIL\"", "The filter cannot complete because of an unknown error."}},
    {"DialogThatCannotOpen", "--fail Modal", 2, {"the plug-in reported a failure", "did not open"}},
    // The dialog went through; the third pass cannot get its layer.
    {"GenerationFailure", "--layers 2 --fail 'InsertLayer after 1 status -108'", 2,
     {"the plug-in reported a failure (status -108", "isn't enough memory"}},
};

class RenderError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RenderError, NamesTheProblemAndWritesNothing) {
  const ErrorCase& c = GetParam();
  const std::string folder = test::TestFolder();
  // Both an SVG and a JSON output are asked for, so the empty-folder check covers both kinds.
  const auto result =
      RunQuillane("render " + c.arguments + " -o " + folder + "/out.svg --json " + folder + "/out.json");
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  for (const std::string& text : c.said) EXPECT_NE(result.err.find(text), std::string::npos) << text << "\n" << result.err;
  // An empty folder shows no output was written, and no partial file was left behind.
  EXPECT_EQ(test::FilesIn(folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, RenderError, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& tested) { return tested.param.name; });

TEST(RenderError, AFileThatExistsIsLeftAsItWasWhenTheRenderFails) {
  const std::string folder = test::TestFolder();
  // A file already at the output path must survive a refused render unchanged; symbols=0 is below
  // the range of 1 to 200.
  test::WriteFile(folder + "/out.svg", "earlier picture");
  const auto result = RunQuillane("render --set symbols=0 -o " + folder + "/out.svg");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(test::ReadFile(folder + "/out.svg"), "earlier picture");
  EXPECT_EQ(test::FilesIn(folder), std::vector<std::string>{"out.svg"});
}

TEST(RenderError, UnwritableOutputLeavesNoOtherOutput) {
  // Each output in turn lies in a folder that does not exist; the others
  // must not be written either.
  const std::string folder = test::TestFolder();
  const std::string missing = folder + "/no-such-folder";
  // Each pair holds the output options and the text stderr must contain. In the first two, one
  // output lies in a folder that does not exist, so the run must also refrain from writing the
  // output whose folder does exist.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-o " + missing + "/out.svg --json " + folder + "/out.json", missing + "/out.svg"},
      {"-o " + folder + "/out.svg --json " + missing + "/out.json", missing + "/out.json"},
      // Two outputs cannot share a path: their names end in their kinds.
      {"-o " + folder + "/out.svg --json " + folder + "/out.svg", folder + "/out.svg: the file is a JSON document"},
      {"-o " + folder + " --json " + folder + "/out.json", folder + ": it is a folder"},
  };
  for (const auto& [arguments, named] : cases) {
    const auto result = RunQuillane("render --seed 1 " + arguments);
    EXPECT_EQ(result.exitCode, 1) << arguments;
    EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("nothing written"), std::string::npos) << result.err;
    // The folder holds nothing, so the valid output in each pair was not written either.
    EXPECT_EQ(test::FilesIn(folder), std::vector<std::string>{}) << arguments;
  }
}

// Every output is checked before the host starts: the session (-v) never
// begins, and a plug-in failure that the work would meet (--fail) is not
// reached.
struct OutputCase {
  const char* name;
  // FOLDER is replaced by the test's folder in both outputs and said before use.
  std::string outputs;  // FOLDER stands for the test's folder
  std::string said;
};
void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

// The file.svg and folder.svg cases depend on the fixtures the test body creates before each run.
const OutputCase kOutputCases[] = {
    {"SvgNamedPng", "-o FOLDER/out.png", "-o FOLDER/out.png: the file is an SVG picture, so its name must end in .svg"},
    {"JsonNamedTxt", "-o FOLDER/out.svg --json FOLDER/out.txt",
     "--json FOLDER/out.txt: the file is a JSON document, so its name must end in .json"},
    {"PngNamedJpg", "-o FOLDER/out.svg --png FOLDER/out.jpg", "--png FOLDER/out.jpg: the file is a PNG image"},
    {"PdfNamedPng", "-o FOLDER/out.svg --pdf FOLDER/out.png",
     "--pdf FOLDER/out.png: the file is a PDF document, so its name must end in .pdf"},
    {"PdfToStandardOutput", "-o FOLDER/out.svg --pdf -", "--pdf -: only the SVG picture (-o -) can go to standard output"},
    {"NoExtension", "-o FOLDER/out", "must end in .svg"},
    {"MissingFolder", "-o FOLDER/out.svg --json FOLDER/no-such-folder/out.json",
     "--json FOLDER/no-such-folder/out.json: cannot write FOLDER/no-such-folder/out.json: its folder "
     "FOLDER/no-such-folder does not exist"},
    {"FolderThatIsAFile", "-o FOLDER/file.svg/out.svg", "FOLDER/file.svg is not a folder"},
    {"OutputThatIsAFolder", "-o FOLDER/folder.svg", "it is a folder"},
    {"JsonToStandardOutput", "-o FOLDER/out.svg --json -", "--json -: only the SVG picture (-o -) can go to standard output"},
};

class RenderOutputCheck : public ::testing::TestWithParam<OutputCase> {};

TEST_P(RenderOutputCheck, RefusesTheOutputBeforeAnyWork) {
  const OutputCase& c = GetParam();
  const std::string folder = test::TestFolder();
  // file.svg is a plain file that FolderThatIsAFile uses as a parent folder, and folder.svg is a
  // folder that OutputThatIsAFolder uses as an output.
  test::WriteFile(folder + "/file.svg", "a file");
  std::filesystem::create_directory(folder + "/folder.svg");
  // Replaces every FOLDER, six characters long, by the folder path, searching again from the start
  // after each replacement.
  const auto replaced = [&](std::string text) {
    for (size_t at; (at = text.find("FOLDER")) != std::string::npos;) text.replace(at, 6, folder);
    return text;
  };
  // -v would show the session in stderr, and --fail NewHandle would end a started session with
  // exit 2. Exit 1 without "SP Interface" therefore shows the outputs were checked before the host
  // began.
  const auto result = RunQuillane("render -v --fail NewHandle " + replaced(c.outputs));
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find(replaced(c.said)), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("nothing written"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("\"SP Interface\""), std::string::npos) << "the session started:\n" << result.err;
  // Only the two fixtures remain, so the refused run created nothing beside them.
  EXPECT_EQ(test::FilesIn(folder), (std::vector<std::string>{"file.svg", "folder.svg"}));
}

INSTANTIATE_TEST_SUITE_P(Table, RenderOutputCheck, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& tested) { return tested.param.name; });

TEST(RenderOutput, ExtensionsAreTakenInAnyCase) {
  const std::string folder = test::TestFolder();
  // Extensions in upper and mixed case are accepted, and the files keep the names as given.
  const auto result = RunQuillane("render --seed 1 -o " + folder + "/OUT.SVG --json " + folder + "/out.Json");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(test::FilesIn(folder), (std::vector<std::string>{"OUT.SVG", "out.Json"}));
}

TEST(RenderOutput, DashWritesTheSvgToStandardOutputAndNothingElseGoesThere) {
  const std::string folder = test::TestFolder();
  // The same preset and seed are first written to a file as the reference for the standard-output
  // run.
  const auto file = RunQuillane("render -v --preset 12 --seed 4 -o " + folder + "/file.svg");
  ASSERT_EQ(file.exitCode, 0) << file.err;
  const auto piped = RunQuillane("render -v --preset 12 --seed 4 -o - --json " + folder + "/d.json");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  // With -v, the progress text must go to stderr, since standard output must match the file
  // exactly.
  EXPECT_EQ(piped.out, test::ReadFile(folder + "/file.svg"));
  // The -v summary names standard output first, then the JSON path.
  EXPECT_NE(piped.err.find("-> standard output, " + folder + "/d.json"), std::string::npos) << piped.err;
  EXPECT_EQ(test::FilesIn(folder), (std::vector<std::string>{"d.json", "file.svg"}));
  // A failure writes nothing there either.
  const auto failed = RunQuillane("render --set symbols=0 -o -");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.out, "");
}

TEST(RenderError, MissingOutputIsAUsageError) {
  const auto result = RunQuillane("render --preset 1");
  EXPECT_EQ(result.exitCode, 1);
  // Without -o, the render stops as a usage error, with exit code 1.
  EXPECT_NE(result.err.find("--output is required"), std::string::npos) << result.err;
}

TEST(RenderError, MissingModuleIsNamed) {
  const std::string folder = test::TestFolder();
  // The module path does not exist, and the message must name it. The run must also leave the
  // output folder empty.
  const auto result = RunQuillane("render --module /nonexistent/Quillane.so -o " + folder + "/out.svg");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("/nonexistent/Quillane.so"), std::string::npos) << result.err;
  EXPECT_EQ(test::FilesIn(folder), std::vector<std::string>{});
}

}  // namespace
