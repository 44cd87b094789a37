// "quillane render --symbols": the user's SVG files become the document's
// symbols, with their size in points and their content as parsed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "tests/support/command_line.h"
#include "tests/support/strict_xml.h"
#include "tests/support/svg_names.h"

namespace {

using nlohmann::json;
using test::RunQuillane;

// A build without an SVG reader says so; its tests of symbol files are skipped.
bool ReadsNoSvg(const test::CommandResult& result) {
  // Skips only on exit code 1 together with this exact message; any other failure falls through to
  // the assertions.
  return result.exitCode == 1 && result.err.find("cannot read SVG files") != std::string::npos;
}

// Each case is one root element plus the bounds, in points, that the symbol is expected to get.
struct SizeCase {
  const char* name;
  std::string svg;
  std::vector<double> bounds;  // left, bottom, right, top, with y up
};
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

// For a viewBox alone, the bounds are the viewBox with y flipped: "0 0 40 30" gives {0, -30, 40,
// 0}. With width and height they start at the origin with the top at 0: 0.5in by 0.25in gives 36
// by 18 points, whatever the content draws. Commas and blanks both separate viewBox numbers, and a
// root without xmlns is accepted.
const SizeCase kSizes[] = {
    {"ViewBox", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 30"><rect width="40" height="30"/></svg>)",
     {0, -30, 40, 0}},
    {"ViewBoxAwayFromTheOrigin",
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10,-5, 20,10"><circle r="5"/></svg>)", {-10, -5, 10, 5}},
    // The width and height give the size, in points (a number alone is px, 0.75 pt).
    {"ViewBoxWithWidthAndHeight",
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10,-5, 20,10" width="999" height="1"><circle r="5"/></svg>)",
     {0, -0.75, 749.25, 0}},
    {"WidthAndHeight", R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="12"><rect width="24" height="12"/></svg>)",
     {0, -9, 18, 0}},
    {"WidthAndHeightInPixels", R"(<svg width="24px" height=" 12px "><rect width="24" height="12"/></svg>)",
     {0, -9, 18, 0}},
    {"WidthAndHeightInInches", R"(<svg width="0.5in" height="0.25in"><rect width="48" height="24"/></svg>)",
     {0, -18, 36, 0}},
    {"WidthAndHeightInPoints", R"(<svg width="36pt" height="18pt"><rect width="48" height="24"/></svg>)",
     {0, -18, 36, 0}},
    {"PrefixedRoot",
     R"(<s:svg xmlns:s="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><s:rect width="8" height="8"/></s:svg>)",
     {0, -8, 8, 0}},
};

class SymbolSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SymbolSize, ComesFromTheViewBoxOrTheWidthAndHeight) {
  const SizeCase& c = GetParam();
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/shape.svg", c.svg);
  // symbols=2 yields two instances, so art 1 sits on the second slot, at x 120.
  const auto result = RunQuillane("render --symbols " + folder + "/shape.svg --set symbols=2 --seed 1 -o " + folder +
                                  "/out.svg --json " + folder + "/out.json");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const json document = json::parse(test::ReadFile(folder + "/out.json"));
  // One file gives one symbol, named after the file's name without its extension.
  ASSERT_EQ(document["symbols"].size(), 1u);
  EXPECT_EQ(document["symbols"][0]["name"], "shape");
  EXPECT_EQ(document["symbols"][0]["bounds"].get<std::vector<double>>(), c.bounds);
  // Each instance is placed with the centre of those bounds on its slot.
  EXPECT_EQ(document["layers"][0]["art"][1]["center"].get<std::vector<double>>(), (std::vector<double>{120, 100}));
}

INSTANTIATE_TEST_SUITE_P(Table, SymbolSize, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& tested) { return tested.param.name; });

// The content of <symbol id="symbol-N"> in the written picture.
std::string SymbolMarkup(const std::string& svg, int index) {
  // The closing quote in the marker keeps "symbol-1" from matching "symbol-10". The result runs
  // from the tag's start up to, but not including, "</symbol>"; it is empty when the marker is
  // absent, and runs to the end of the text when there is no closing tag.
  const std::string start = "<symbol id=\"symbol-" + std::to_string(index) + "\"";
  const size_t from = svg.find(start);
  if (from == std::string::npos) return "";
  const size_t to = svg.find("</symbol>", from);
  return svg.substr(from, to - from);
}

TEST(UserSymbols, KeepTheirContentAsParsedAndTheirOrder) {
  const std::string folder = test::TestFolder();
  // Content with a comment, a single-quoted attribute, a self-closing tag written with a blank,
  // and an entity, so that reserialising can be seen.
  const std::string leafContent =
      "\n  <!-- vein -->\n  <path d='M0 -20 C 10 -10, 10 10, 0 20 Z' fill=\"#2a7\" />\n"
      "  <text x=\"0\" y=\"0\">A &amp; B</text>\n";
  // An XML declaration before the root and a comment after it: neither belongs to the symbol's
  // content.
  test::WriteFile(folder + "/leaf.svg",
                  "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-10 -20 20 40\">" +
                      leafContent + "</svg>\n<!-- trailing comment -->\n");
  // Written again from the parsed tree: the same markup, quoted alike.
  const std::string leafWritten =
      "\n  <!-- vein -->\n  <path d=\"M0 -20 C 10 -10, 10 10, 0 20 Z\" fill=\"#2a7\"/>\n"
      "  <text x=\"0\" y=\"0\">A &amp; B</text>\n";
  // No units and no xmlns: the width and height count as px.
  const std::string dropContent = R"(<ellipse cx="16" cy="8" rx="16" ry="8" fill="#39f"/>)";
  test::WriteFile(folder + "/drop.svg", "<svg width=\"32\" height=\"16\">" + dropContent + "</svg>");

  // Files keep their command-line order as symbols 0 and 1, and --no-ordered makes every slot use
  // symbol 0.
  const auto result = RunQuillane("render --symbols " + folder + "/drop.svg " + folder +
                                  "/leaf.svg --no-ordered --seed 1 -o " + folder + "/out.svg --json " + folder +
                                  "/out.json");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const json document = json::parse(test::ReadFile(folder + "/out.json"));
  ASSERT_EQ(document["symbols"].size(), 2u);
  EXPECT_EQ(document["symbols"][0]["name"], "drop");
  EXPECT_EQ(document["symbols"][1]["name"], "leaf");
  // The first file's symbol is the one selected in the palette.
  for (const json& art : document["layers"][0]["art"]) EXPECT_EQ(art["symbol"].get<int>(), 0);

  const std::string svg = test::ReadFile(folder + "/out.svg");
  // The drop's px become points.
  EXPECT_NE(SymbolMarkup(svg, 0).find("<g transform=\"matrix(0.75 0 0 0.75 0 0)\">" + dropContent + "</g>"),
            std::string::npos)
      << SymbolMarkup(svg, 0);
  // Written back, the single quotes become double quotes and the blank before "/>" goes, while the
  // comment and the &amp; entity stay.
  EXPECT_NE(SymbolMarkup(svg, 1).find(">" + leafWritten + "</g>"), std::string::npos) << SymbolMarkup(svg, 1);
  // Anything after the root element is not copied.
  EXPECT_EQ(svg.find("trailing comment"), std::string::npos);
  pugi::xml_document parsed;
  // The written picture must parse with pugixml.
  EXPECT_TRUE(parsed.load_string(svg.c_str())) << "the picture is well-formed XML";
}

TEST(UserSymbols, WhatTheContentInheritsFromTheRootGoesAlong) {
  const std::string folder = test::TestFolder();
  // The root carries inherited paint (fill, stroke, style), an editor namespace used both on the
  // root and on the path, and a width of 1cm.
  test::WriteFile(folder + "/mark.svg",
                  R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                  R"(xmlns:ed="http://editor.example/ns" ed:version="3" viewBox="0 0 10 10" width="1cm" )"
                  R"(fill="none" stroke="#000" style="stroke-width:2">)"
                  R"(<path ed:label="tick" d="M1 5 L4 8 L9 1"/></svg>)");
  const auto result = RunQuillane("render --symbols " + folder + "/mark.svg --seed 1 -o " + folder + "/out.svg");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string markup = SymbolMarkup(test::ReadFile(folder + "/out.svg"), 0);
  // The wrapping g must carry the inherited paint and the namespace declaration that the content's
  // ed:label needs, in exactly this order.
  EXPECT_NE(markup.find(R"(<g xmlns:ed="http://editor.example/ns" fill="none" stroke="#000" style="stroke-width:2">)"
                        R"(<path ed:label="tick" d="M1 5 L4 8 L9 1"/></g>)"),
            std::string::npos)
      << markup;
  // The viewport's own attributes and the editor's data stay behind.
  EXPECT_EQ(markup.find("viewBox"), std::string::npos) << markup;
  // ed:version sits only on the root, so it is not carried into the symbol.
  EXPECT_EQ(markup.find("ed:version"), std::string::npos) << markup;
}

// What every drawing program writes: the same ids and class names in each file.
std::string PaintedFile(const std::string& colour) {
  // Both files use the same id "g", the same id "r" and the same class cls-1; only the stop colour
  // differs.
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 20 20">)"
         "<defs><style>.cls-1{fill:url(#g)}</style><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"" +
         colour + "\"/></linearGradient></defs><rect id=\"r\" class=\"cls-1\" width=\"20\" height=\"20\"/></svg>";
}

TEST(UserSymbols, FilesWithTheSameNamesKeepThemApart) {
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/red.svg", PaintedFile("#f00"));
  test::WriteFile(folder + "/blue.svg", PaintedFile("#00f"));
  const auto result = RunQuillane("render --symbols " + folder + "/red.svg " + folder + "/blue.svg --seed 1 -o " +
                                  folder + "/out.svg");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string svg = test::ReadFile(folder + "/out.svg");
  // Both support checks must report nothing for the combined picture.
  EXPECT_THAT(test::XmlProblem(svg), ::testing::IsEmpty());
  EXPECT_THAT(test::NameProblems(svg), ::testing::IsEmpty()) << svg;
  // Each symbol's rule paints with its own gradient.
  EXPECT_NE(SymbolMarkup(svg, 0).find(".s0-cls-1{fill:url(#s0-g)}"), std::string::npos) << SymbolMarkup(svg, 0);
  EXPECT_NE(SymbolMarkup(svg, 1).find(".s1-cls-1{fill:url(#s1-g)}"), std::string::npos) << SymbolMarkup(svg, 1);
  EXPECT_NE(SymbolMarkup(svg, 1).find("<linearGradient id=\"s1-g\"><stop offset=\"0\" stop-color=\"#00f\"/>"),
            std::string::npos);
}

struct BadFileCase {
  const char* name;
  std::string svg;  // written to bad.svg; empty: the file is not there
  std::string reason;
};
void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }

// Each reason must appear in the error after "bad.svg: ". The entity case nests nine entities: a
// is ten characters, and each later one repeats the one before ten times, so &i; would expand to
// 10^9 characters. A viewBox of 1e39 exceeds the largest single-precision float.
const BadFileCase kBadFiles[] = {
    {"Missing", "", "cannot read it: No such file or directory"},
    {"NotWellFormed", "<svg viewBox=\"0 0 1 1\"><rect></svg>", "not well-formed XML"},
    {"Empty", " ", "not well-formed XML"},
    {"NotSvg", "<html><body/></html>", "its root element is <html>, not <svg>"},
    {"OtherNamespace", "<svg xmlns=\"urn:other\" viewBox=\"0 0 1 1\"/>", "in the namespace \"urn:other\""},
    {"NoSize", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>", "no viewBox, and no width and height"},
    {"RelativeWidth", "<svg width=\"100%\" height=\"20\"/>", "width \"100%\""},
    {"BadViewBox", "<svg viewBox=\"0 0 10\"/>", "viewBox \"0 0 10\""},
    {"EmptyViewBox", "<svg viewBox=\"0 0 0 10\"/>", "above 0"},
    {"InvalidUtf8", "<svg viewBox=\"0 0 1 1\"><text>\xFF</text></svg>", "not UTF-8"},
    {"EntityBomb",
     "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
     "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
     "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
     "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
     "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]><svg viewBox=\"0 0 1 1\"><text>&i;</text></svg>",
     "entities expand beyond the limit"},
    {"ViewBoxBeyondSinglePrecision", "<svg viewBox=\"0 0 1e39 1\"/>", "does not fit in single precision"},
};

class BadSymbolFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadSymbolFile, IsNamedWithTheReasonAndNothingIsWritten) {
  const BadFileCase& c = GetParam();
  const std::string folder = test::TestFolder();
  const std::string inputs = folder + "/in";
  // The output folder exists beforehand, so finding it still empty shows that nothing was written.
  std::filesystem::create_directories(inputs);
  test::WriteFile(inputs + "/good.svg", "<svg viewBox=\"0 0 4 4\"><rect width=\"4\" height=\"4\"/></svg>");
  // For the "Missing" case no bad.svg is written at all.
  if (!c.svg.empty()) test::WriteFile(inputs + "/bad.svg", c.svg);
  const std::string out = folder + "/out";
  std::filesystem::create_directories(out);
  const auto result = RunQuillane("render --symbols " + inputs + "/good.svg " + inputs + "/bad.svg -o " + out +
                                  "/out.svg --json " + out + "/out.json");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  // The valid good.svg comes first, yet one bad file fails the whole run with exit code 1 and no
  // output.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find(inputs + "/bad.svg: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  EXPECT_EQ(test::FilesIn(out), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, BadSymbolFile, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFileCase>& tested) { return tested.param.name; });

TEST(UserSymbols, AFolderIsNotASymbolFile) {
  const std::string folder = test::TestFolder();
  // The folder is given as the symbol file and is also where the output would go, so finding it
  // empty shows nothing was written.
  const auto result = RunQuillane("render --symbols " + folder + " -o " + folder + "/out.svg");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find(folder + ": is a folder"), std::string::npos) << result.err;
  EXPECT_EQ(test::FilesIn(folder), std::vector<std::string>{});
}


// Symbols larger than the step from symbol to symbol overlap into a heap:
// render says so, with the value that would fit, and stays quiet when the
// step clears them.
struct OverlapCase {
  const char* name;
  const char* size;  // width and height attributes of the symbol's root
  const char* sets;
  const char* hint;  // expected on standard error, or "" for none
};
void PrintTo(const OverlapCase& c, std::ostream* out) { *out << c.name; }

// The suggestion is the symbol's extent plus 10 with the sign of the step kept: 130 gives 140 or
// -140, and 60 gives 70. As these cases expect, the axis named is the one with the larger step,
// and a step equal to the extent (gap.y 60 for 60 pt) raises no hint.
const OverlapCase kOverlaps[] = {
    {"WideIconsAtTheDefaults", R"(width="130pt" height="60pt")", "",
     "symbols are up to 130 pt wide and gap.x is 20 pt: they overlap; try --set gap.x=140"},
    {"TheSuggestedStepFits", R"(width="130pt" height="60pt")", "--set gap.x=140", ""},
    {"StepToTheLeft", R"(width="130pt" height="60pt")", "--set gap.x=-30",
     "symbols are up to 130 pt wide and gap.x is -30 pt: they overlap; try --set gap.x=-140"},
    {"StepMostlyUp", R"(width="130pt" height="60pt")", "--set gap.x=0 --set gap.y=20",
     "symbols are up to 60 pt tall and gap.y is 20 pt: they overlap; try --set gap.y=70"},
    {"ClearUpwardsThoughNotAcross", R"(width="130pt" height="60pt")", "--set gap.x=5 --set gap.y=60", ""},
    {"SmallIconsFit", R"(width="18pt" height="18pt")", "", ""},
};

class OverlapHint : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapHint, NamesTheSizeTheStepAndAValueThatFits) {
  const OverlapCase& c = GetParam();
  const std::string folder = test::TestFolder();
  // The width and height attributes fix the size in points; the 10-unit viewBox only maps the
  // content.
  test::WriteFile(folder + "/icon.svg", std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + c.size +
                                            R"( viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)");
  const auto result = RunQuillane("render --symbols " + folder + "/icon.svg " + c.sets + " --seed 1 -o " + folder +
                                  "/out.svg");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // A hint must appear as a whole line with the prefix; no hint means the word "overlap" appears
  // nowhere in standard error.
  if (*c.hint != '\0') {
    EXPECT_NE(result.err.find(std::string("quillane render: ") + c.hint + "\n"), std::string::npos) << result.err;
  } else {
    EXPECT_EQ(result.err.find("overlap"), std::string::npos) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OverlapHint, ::testing::ValuesIn(kOverlaps),
                         [](const ::testing::TestParamInfo<OverlapCase>& tested) { return tested.param.name; });

// An image or a PDF given as a symbol is named for what it is, with what
// to do instead, rather than as XML that is not well-formed.
struct NotSvgCase {
  const char* name;
  std::string bytes;  // the start of such a file
  const char* kind;
};
void PrintTo(const NotSvgCase& c, std::ostream* out) { *out << c.name; }

// Each entry is the opening bytes of a file of that kind. The string constructor with an explicit
// length keeps the zero bytes that a plain C string would end at.
const NotSvgCase kNotSvg[] = {
    {"Png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "a PNG image"},
    {"Jpeg", "\xFF\xD8\xFF\xE0\x00\x10JFIF", "a JPEG image"},
    {"Pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", "a PDF document"},
    {"Gif", "GIF89a\x01\x00\x01\x00", "a GIF image"},
    {"WebP", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "a WebP image"},
    {"Tiff", std::string("II*\0\x08\0\0\0", 8), "a TIFF image"},
};

class NotSvgSymbol : public ::testing::TestWithParam<NotSvgCase> {};

TEST_P(NotSvgSymbol, IsNamedForWhatItIs) {
  const NotSvgCase& c = GetParam();
  const std::string folder = test::TestFolder();
  const std::string path = folder + "/icon.bin";
  test::WriteFile(path, c.bytes);
  const auto result = RunQuillane("render --symbols " + path + " -o " + folder + "/out.svg");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find(path + " is " + c.kind +
                            "; a symbol is an SVG file (export it as SVG from your drawing program)"),
            std::string::npos)
      << result.err;
  // A refused symbol file leaves no output picture behind.
  EXPECT_FALSE(std::filesystem::exists(folder + "/out.svg"));
}

INSTANTIATE_TEST_SUITE_P(Table, NotSvgSymbol, ::testing::ValuesIn(kNotSvg),
                         [](const ::testing::TestParamInfo<NotSvgCase>& tested) { return tested.param.name; });

// Files that would be read for ever or into all of memory are refused by
// what they are or by their size, before they are parsed.
TEST(UserSymbols, DevicesAndHugeFilesAreRefused) {
  const std::string folder = test::TestFolder();
  const std::string huge = folder + "/huge.svg";
  {
    // 64 MiB and a byte: a file with a hole, no disk space taken.
    std::ofstream file(huge, std::ios::binary);
    // Seeking to 64 MiB and writing one byte makes the file exactly 64 MiB + 1 bytes, just over
    // the limit.
    file.seekp(64 * 1024 * 1024);
    file.put('<');
  }
  struct Case {
    std::string path;
    std::string reason;
  } const cases[] = {
      {"/dev/zero", "/dev/zero: is not a regular file"},
      {huge, huge + ": is larger than 64 MiB"},
  };
  for (const Case& c : cases) {
    const auto result = RunQuillane("render --symbols " + c.path + " -o " + folder + "/out.svg");
    // GTEST_SKIP inside the loop ends the whole test, not just this case.
    if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
    EXPECT_EQ(result.exitCode, 1) << c.path;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
  // After both refusals only the input file remains in the folder: no output was written.
  EXPECT_EQ(test::FilesIn(folder), std::vector<std::string>{"huge.svg"});
}

// A symbol's active content is left out of what render writes, with a
// warning that names it.
TEST(UserSymbols, ActiveContentIsRemovedWithAWarning) {
  const std::string folder = test::TestFolder();
  // Three active items: onload on the root, a <script> element, and onclick on the rect.
  test::WriteFile(folder + "/active.svg",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\" onload=\"alert(1)\">"
                  "<script>alert(2)</script><rect width=\"4\" height=\"4\" onclick=\"alert(3)\"/></svg>");
  const auto result = RunQuillane("render --symbols " + folder + "/active.svg --seed 1 -o " + folder + "/out.svg");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // A single warning line names the file and all three removed items.
  EXPECT_NE(result.err.find(folder + "/active.svg: removed what could run in a browser: <script>, onclick, onload"),
            std::string::npos)
      << result.err;
  const std::string svg = test::ReadFile(folder + "/out.svg");
  EXPECT_NE(svg.find("<rect"), std::string::npos);
  // The rect is kept, while nothing of the script or the handlers survives.
  EXPECT_EQ(svg.find("alert"), std::string::npos);
}

// ---------------------------------------------------------- symbol libraries

// A library of three symbols: one named by its <title>, one painted by a
// gradient of the file's <defs>, one without a viewBox (sized by its ink).
const char* const kLibrary =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="90" height="30" )"
    R"(viewBox="0 0 90 30" fill="#468"><defs>)"
    R"(<linearGradient id="g"><stop offset="0" stop-color="#f80"/><stop offset="1" stop-color="#fe0"/></linearGradient>)"
    R"(<symbol id="square" viewBox="0 0 40 40"><title>Square</title><rect id="s" width="40" height="40"/></symbol>)"
    R"svg(<symbol id="disc" viewBox="0 0 20 20"><circle id="s" cx="10" cy="10" r="10" fill="url(#g)"/></symbol>)svg"
    R"(<symbol id="bar"><rect id="s" x="3" y="3" width="24" height="6"/></symbol>)"
    R"(</defs><use xlink:href="#square"/><use xlink:href="#disc" x="30"/><use xlink:href="#bar" x="60"/></svg>)";

// The number of different symbols the picture's layers place.
size_t SymbolsPlaced(const std::string& svg) {
  // A set counts each symbol id once, however many times it is placed.
  std::set<std::string> placed;
  const std::string use = "<use xlink:href=\"#symbol-";
  // The search resumes at at + 1, so each <use> is found in turn.
  for (size_t at = svg.find(use); at != std::string::npos; at = svg.find(use, at + 1))
    placed.insert(svg.substr(at + use.size(), svg.find('"', at + use.size()) - at - use.size()));
  return placed.size();
}

TEST(SymbolLibraries, AFileOfSymbolsGivesOneSymbolEachAndFileHashIdOne) {
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/shapes.svg", kLibrary);
  // The whole library plus "#disc" gives four symbols: the library's three in file order, then
  // disc again. Square takes its <title> as its name; the others take their ids.
  auto result = RunQuillane("render --symbols " + folder + "/shapes.svg " + folder +
                            "/shapes.svg#disc --random-symbols --seed 3 -o " + folder + "/out.svg --json " + folder +
                            "/out.json");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const json document = json::parse(test::ReadFile(folder + "/out.json"));
  std::vector<std::string> names;
  for (const json& symbol : document["symbols"]) names.push_back(symbol["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Square", "disc", "bar", "disc"}));
  // The viewBox in the file's px: 40 px are 30 pt.
  EXPECT_EQ(document["symbols"][0]["bounds"].get<std::vector<double>>(), (std::vector<double>{0, -30, 30, 0}));
  const std::string svg = test::ReadFile(folder + "/out.svg");
  EXPECT_THAT(test::NameProblems(svg), ::testing::IsEmpty());
  // With random symbols and seed 3, all four symbols end up placed.
  EXPECT_EQ(SymbolsPlaced(svg), 4u);

  // Asking for an unknown id fails and lists the file's ids in file order; no output is written.
  result = RunQuillane("render --symbols " + folder + "/shapes.svg#moon -o " + folder + "/none.svg");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find(folder + "/shapes.svg: it has no symbol with the id \"moon\"; its symbols are square, "
                                     "disc, bar"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(std::filesystem::exists(folder + "/none.svg"));
}

// Inkscape's own library of flowchart shapes: every one of them a symbol,
// and every one placed when each slot takes a random one.
TEST(SymbolLibraries, InkscapesFlowchartShapesAreAllUsed) {
  // The test runs only where this file is installed.
  const std::string path = "/usr/share/inkscape/symbols/FlowSymbols.svg";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
  const std::string text = test::ReadFile(path);
  size_t count = 0;
  // Counts the "<symbol " tags in the file's text; at least two are required.
  for (size_t at = text.find("<symbol "); at != std::string::npos; at = text.find("<symbol ", at + 1)) ++count;
  ASSERT_GT(count, 1u);
  const std::string folder = test::TestFolder();
  // Thirty slots in rows of ten, each taking a random symbol; every symbol of the library must
  // still appear.
  const auto result = RunQuillane("render --symbols " + path + " --random-symbols --set symbols=30 --set row:symbols=10 "
                                  "--seed 1 -o " + folder + "/flow.svg --json " + folder + "/flow.json");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const json document = json::parse(test::ReadFile(folder + "/flow.json"));
  ASSERT_EQ(document["symbols"].size(), count);
  EXPECT_EQ(document["symbols"][0]["name"], "Process");
  const std::string svg = test::ReadFile(folder + "/flow.svg");
  EXPECT_EQ(SymbolsPlaced(svg), count);
  EXPECT_THAT(test::NameProblems(svg), ::testing::IsEmpty());
}

// --symbol-size: each symbol fits a square of that many points.
TEST(SymbolSizeOption, EachSymbolFitsTheSquare) {
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/shapes.svg", kLibrary);
  const auto result = RunQuillane("render --symbols " + folder + "/shapes.svg --symbol-size 12 --seed 1 -o " +
                                  folder + "/out.svg --json " + folder + "/out.json");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const json document = json::parse(test::ReadFile(folder + "/out.json"));
  ASSERT_EQ(document["symbols"].size(), 3u);
  // The 40-by-40 square becomes 12 by 12, with the top at 0.
  EXPECT_EQ(document["symbols"][0]["bounds"].get<std::vector<double>>(), (std::vector<double>{0, -12, 12, 0}));
  for (const json& symbol : document["symbols"]) {
    const auto b = symbol["bounds"].get<std::vector<double>>();
    // Whatever its shape, each symbol's longer side equals the size.
    EXPECT_NEAR(std::max(b[2] - b[0], b[3] - b[1]), 12, 1e-4) << symbol.dump();
  }
  // The bar keeps its proportions (4 to 1, its ink).
  const auto bar = document["symbols"][2]["bounds"].get<std::vector<double>>();
  // The bar has no viewBox, so its ink (24 by 6) sets a 4-to-1 ratio; fitted to 12, it becomes 12
  // by 3.
  EXPECT_NEAR((bar[2] - bar[0]) / (bar[3] - bar[1]), 4, 0.02) << document["symbols"][2].dump();
}

TEST(SymbolSizeOption, TheBuiltInSymbolsToo) {
  const std::string folder = test::TestFolder();
  // The six built-in symbols are fitted too.
  const auto result = RunQuillane("render --symbol-size 7.5 --seed 1 -o " + folder + "/out.svg --json " + folder +
                                  "/out.json");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const json document = json::parse(test::ReadFile(folder + "/out.json"));
  ASSERT_EQ(document["symbols"].size(), 6u);
  for (const json& symbol : document["symbols"]) {
    const auto b = symbol["bounds"].get<std::vector<double>>();
    EXPECT_NEAR(std::max(b[2] - b[0], b[3] - b[1]), 7.5, 1e-5) << symbol.dump();
  }
}

struct BadSizeCase {
  const char* name;
  const char* size;
};
void PrintTo(const BadSizeCase& c, std::ostream* out) { *out << c.name; }

const BadSizeCase kBadSizes[] = {
    {"Zero", "0"},         {"Negative", "-4"},        {"Word", "big"},       {"WithUnit", "12pt"},
    {"Infinite", "inf"},   {"NotANumber", "nan"},     {"AboveTheLargestPage", "16383.5"},
};

class SymbolSizeRefused : public ::testing::TestWithParam<BadSizeCase> {};

// Refused before any session, by every command that opens the host.
TEST_P(SymbolSizeRefused, BeforeAnySessionWithOneMessage) {
  const BadSizeCase& c = GetParam();
  const std::string folder = test::TestFolder();
  // Each of render, dialog and run must refuse the size the same way; run gets a script path that
  // does not exist, which the refusal must precede.
  for (const char* command : {"render", "dialog", "run"}) {
    // The "=" form keeps a value such as "-4" from being read as an option of its own.
    std::string arguments = std::string(command) + " --symbol-size=" + test::ShellQuoted(c.size);
    if (std::string(command) == "render") arguments += " -o " + folder + "/a.svg";
    if (std::string(command) == "run") arguments += " " + folder + "/none.txt";
    const auto result = RunQuillane(arguments);
    EXPECT_EQ(result.exitCode, 1) << command << result.out << result.err;
    EXPECT_NE(result.err.find(std::string("the symbol size is a number of points above 0, at most 16383, not '") +
                              c.size + "'"),
              std::string::npos)
        << command << ": " << result.err;
  }
  // None of the three commands may write anything into the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

INSTANTIATE_TEST_SUITE_P(Table, SymbolSizeRefused, ::testing::ValuesIn(kBadSizes),
                         [](const ::testing::TestParamInfo<BadSizeCase>& tested) { return tested.param.name; });

TEST(SymbolSizeOption, TheLargestPageSideIsTaken) {
  const std::string folder = test::TestFolder();
  // 16383 itself is accepted: the limit is inclusive.
  const auto result = RunQuillane("render --symbol-size 16383 --seed 1 -o " + folder + "/out.svg");
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

// The design records the size: --from renders the very same files again,
// from the SVG and from the JSON, and a size given anew wins.
TEST(SymbolSizeOption, FromRendersTheSameBytes) {
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/shapes.svg", kLibrary);
  // The same symbol file is given to every run, including the --from runs.
  const std::string symbols = " --symbols " + folder + "/shapes.svg ";
  auto result = RunQuillane("render" + symbols + "--symbol-size 16.25 --random-symbols --seed 5 -o " + folder +
                            "/a.svg --json " + folder + "/a.json");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string svg = test::ReadFile(folder + "/a.svg"), jsonText = test::ReadFile(folder + "/a.json");
  // The seed and the size are recorded in the SVG's design element and in the JSON.
  EXPECT_NE(svg.find("<quillane:design seed=\"5\" symbol-size=\"16.25\">"), std::string::npos);
  EXPECT_NE(jsonText.find("\"seed\":5,\n\"symbolSize\":16.25,\n"), std::string::npos);
  // Rendering from either the SVG or the JSON must reproduce both files byte for byte.
  for (const char* from : {"a.svg", "a.json"}) {
    result = RunQuillane("render --from " + folder + "/" + from + symbols + "-o " + folder + "/b.svg --json " +
                         folder + "/b.json");
    ASSERT_EQ(result.exitCode, 0) << from << ": " << result.err;
    EXPECT_EQ(test::ReadFile(folder + "/b.svg"), svg) << from;
    EXPECT_EQ(test::ReadFile(folder + "/b.json"), jsonText) << from;
  }
  // A size given on the command line overrides the recorded 16.25: the square's bounds become 30
  // by 30.
  result = RunQuillane("render --from " + folder + "/a.svg" + symbols + "--symbol-size 30 -o " + folder +
                       "/c.svg --json " + folder + "/c.json");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto c = json::parse(test::ReadFile(folder + "/c.json"));
  EXPECT_EQ(c["symbolSize"], 30);
  EXPECT_EQ(c["symbols"][0]["bounds"].get<std::vector<double>>(), (std::vector<double>{0, -30, 30, 0}));
  // A design of symbols as drawn records no size.
  result = RunQuillane("render" + symbols + "--seed 5 -o " + folder + "/d.svg --json " + folder + "/d.json");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(test::ReadFile(folder + "/d.svg").find("symbol-size"), std::string::npos);
  EXPECT_EQ(test::ReadFile(folder + "/d.json").find("symbolSize"), std::string::npos);
}

// The overlap hint offers the other way out: symbols drawn smaller, at a
// size that clears the step; taking it, the hint is gone.
TEST(SymbolSizeOption, TheOverlapHintSuggestsASizeThatFits) {
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/icon.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="130pt" height="60pt" )"
                                        R"(viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)");
  auto result = RunQuillane("render --symbols " + folder + "/icon.svg --seed 1 -o " + folder + "/out.svg");
  if (ReadsNoSvg(result)) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Two lines: the wider step, and a symbol size of 16, which is below the 20 pt step.
  EXPECT_NE(result.err.find("quillane render: symbols are up to 130 pt wide and gap.x is 20 pt: they overlap; try "
                            "--set gap.x=140\nquillane render: or keep gap.x and scale the symbols down: "
                            "--symbol-size 16\n"),
            std::string::npos)
      << result.err;
  result = RunQuillane("render --symbols " + folder + "/icon.svg --symbol-size 16 --seed 1 -o " + folder + "/out.svg");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("overlap"), std::string::npos) << result.err;
  // A step too small for a symbol one can see: only the wider step is offered.
  result = RunQuillane("render --symbols " + folder + "/icon.svg --set gap.x=3 --seed 1 -o " + folder + "/out.svg");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("try --set gap.x=140\n"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("--symbol-size"), std::string::npos) << result.err;
}

}  // namespace
