// The SVG picture of a document: read back with an XML parser, its
// structure and its transforms are checked against the document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <unistd.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/default_document.h"
#include "sim/document.h"
#include "sim/export_svg.h"
#include "sim/real_math.h"
#include "tests/support/strict_xml.h"

namespace {

// An affine map as SVG writes it: (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine {
  // Defaults give the identity map, and the fields follow the argument order of SVG's matrix(a b c
  // d e f), so a parsed matrix can be brace-initialised in that order.
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // The result maps a point p to o(this(p)); for example, this = scale(2 1) and o = a move of e =
  // 5 give a = 1*2 = 2 and e = 1*0 + 0*0 + 5 = 5, so (1, 0) goes to (7, 0).
  Affine Then(const Affine& o) const {  // this first, then o
    return {o.a * a + o.c * b, o.b * a + o.d * b, o.a * c + o.c * d, o.b * c + o.d * d,
            o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
  }
  sim::PointD operator()(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
};

// Reads the transform lists this exporter writes: matrix(...) and scale(...).
Affine ParseTransform(const std::string& text) {
  // Starting from identity means an empty string, which is what pugixml returns for a missing
  // attribute, makes the loop never run and yields the identity map.
  Affine result;
  std::istringstream in(text);
  std::string word;
  // Each pass reads a transform name up to '(' and then its arguments up to ')'; the name may
  // carry leading spaces, which is why the checks below use find rather than equality.
  while (std::getline(in, word, '(')) {
    std::string args;
    std::getline(in, args, ')');
    // Arguments must be separated by whitespace: with "1,0" the read stops at the comma, fewer
    // than six numbers arrive, and the transform is reported as unexpected.
    std::istringstream numbers(args);
    std::vector<double> v;
    double x;
    while (numbers >> x) v.push_back(x);
    Affine step;
    // Only the exact six-number form is taken; a matrix with any other count falls through to the
    // failure branch.
    if (word.find("matrix") != std::string::npos && v.size() == 6) {
      step = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (word.find("scale") != std::string::npos && v.size() == 2) {
      // Two-argument scale becomes a diagonal map; a one-argument scale(s) is not accepted.
      step = {v[0], 0, 0, v[1], 0, 0};
    } else {
      // The failure is recorded, but parsing goes on with this step left as identity, so later
      // checks still run on the rest of the list.
      ADD_FAILURE() << "unexpected transform " << word << "(" << args << ")";
    }
    // In a list, the rightmost transform applies first.
    result = step.Then(result);
  }
  return result;
}

// Each test starts from the default document; the written text and the parsed tree are members
// because the nodes Parse returns point into the tree and must outlive the call.
class SvgExportTest : public ::testing::Test {
 protected:
  // The tests use symbol index 0 for the circle, 1 for the square, 2 for the triangle, 3 for the
  // star, 4 for the diamond and 5 for the hexagon, going by the definition order the first test
  // expects.
  void SetUp() override { sim::LoadDefaultDocument(doc); }

  // The instance is made at the origin and then scaled, turned and moved, in that order, so the
  // stretch happens in the symbol's own frame and the centre ends up at (x, y). A failed
  // NewInstance is only an EXPECT, so the test goes on with art 0.
  uint32_t Place(uint32_t symbol, float x, float y, float sx = 1, float sy = 1, float degrees = 0) {
    uint32_t art = 0;
    EXPECT_EQ(doc.NewInstance(symbol, {0, 0}, &art), kNoError);
    // The instance's current matrix is the starting point rather than identity; at the origin,
    // scaling about the origin does not move it.
    RealMatrix m;
    doc.GetMatrix(art, &m);
    sim::ConcatScale(m, sx, sy);
    sim::ConcatRotate(m, sim::DegreeToRadian(degrees));
    sim::ConcatTranslate(m, x, y);
    doc.SetMatrix(art, m);
    return art;
  }

  // A null design writes no metadata. If parsing fails, the failure is recorded with its offset,
  // and the returned node is empty, so later lookups give empty nodes and strings.
  pugi::xml_node Parse(const sim::Design* design = nullptr) {
    std::ostringstream out;
    sim::WriteSvg(doc, out, design);
    text = out.str();
    const pugi::xml_parse_result result = xml.load_string(text.c_str());
    EXPECT_TRUE(result) << result.description() << " at " << result.offset;
    return xml.child("svg");
  }

  // The whole map from a symbol's artwork to the screen for the art that
  // node draws: the page flip, the art's own matrix, the centring flip.
  Affine ScreenMap(pugi::xml_node svg, pugi::xml_node art) {
    // The art's own placement, whether it is a use or a broken-out group.
    Affine map = ParseTransform(art.attribute("transform").value());
    pugi::xml_node inner;
    // A use points at "#id"; substr(1) drops the '#' to find the symbol in defs, whose first child
    // holds the symbol's centring transform. For a group, that inner g is the art's own first
    // child.
    if (std::string(art.name()) == "use") {
      const std::string id = std::string(art.attribute("xlink:href").value()).substr(1);
      inner = svg.child("defs").find_child_by_attribute("symbol", "id", id.c_str()).first_child();
    } else {
      inner = art.first_child();
    }
    EXPECT_STREQ(inner.name(), "g");
    // The enclosing layer g carries the page flip, scale(1 -1), as checked in the layers test.
    const Affine page = ParseTransform(art.parent().attribute("transform").value());  // the layer's flip
    // SVG applies the innermost transform first, then the art's, then the layer's. For the
    // triangle at (50, 200), the centre (10, 10) is centred, moved to (50, 200) and flipped to
    // (50, -200).
    return ParseTransform(inner.attribute("transform").value()).Then(map).Then(page);
  }

  // The document under test, reloaded from the defaults for each test.
  sim::Document doc;
  // Owns the parsed tree; a later Parse replaces it and invalidates nodes taken earlier.
  pugi::xml_document xml;
  // The last SVG written, kept for plain substring searches.
  std::string text;
};

TEST_F(SvgExportTest, SymbolsLayersInstancesAndGroupsInPaintOrder) {
  Place(0, 100, 100);
  // A triangle stretched 2 x 1 and turned 45 degrees, so the group made from it carries a
  // non-trivial matrix.
  const uint32_t broken = Place(2, 120, 100, 2, 1, 45);
  uint32_t group, layer;
  ASSERT_EQ(doc.BreakLink(broken, &group), kNoError);
  // With the instance disposed, only the group from BreakLink remains, so the triangle shows up as
  // a g rather than a use.
  ASSERT_EQ(doc.Dispose(broken), kNoError);
  // The art placed after this lands in the new layer, as the content check below expects.
  ASSERT_EQ(doc.InsertLayerOnTop(&layer), kNoError);
  Place(4, 140, 100);
  Place(5, 160, 100);

  pugi::xml_node svg = Parse();
  ASSERT_TRUE(svg);
  EXPECT_STREQ(svg.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
  std::vector<std::string> symbols;
  for (pugi::xml_node symbol : svg.child("defs").children("symbol"))
    symbols.push_back(symbol.attribute("data-name").value());
  // Every symbol of the document is defined, used or not, in document order: square, triangle and
  // star are defined although no use refers to them.
  EXPECT_EQ(symbols, (std::vector<std::string>{"Circle", "Square", "Triangle", "Star", "Diamond", "Hexagon"}));
  // The XPath counts uses at any depth: the circle, the diamond and the hexagon; the broken-out
  // group is not a use.
  EXPECT_EQ(svg.select_nodes("//use").size(), 3u);

  std::vector<std::string> layers, content;
  for (pugi::xml_node g : svg.children("g")) {
    layers.push_back(g.attribute("data-name").value());
    for (pugi::xml_node art : g.children())
      content.push_back(std::string(art.name()) + (std::string(art.name()) == "use"
                                                       ? std::string(art.attribute("xlink:href").value())
                                                       : ""));
  }
  EXPECT_EQ(layers, (std::vector<std::string>{"Layer 1", "Layer 2"}));
  // A use's href has the form "#symbol-N", where N is the symbol's index.
  EXPECT_EQ(content, (std::vector<std::string>{"use#symbol-0", "g", "use#symbol-4", "use#symbol-5"}));
  // The group holds a copy of the triangle's artwork.
  EXPECT_TRUE(svg.child("g").child("g").child("g").child("polygon"));
}

TEST_F(SvgExportTest, ArtShowsWhereTheHostPutsItTheRightWayUp) {
  // A triangle (apex up in its own drawing) centred at (50, 200), and a
  // second one turned a quarter turn counterclockwise at (300, 20).
  Place(2, 50, 200);
  Place(2, 300, 20, 1, 1, 90);
  pugi::xml_node svg = Parse();
  pugi::xml_node layer = svg.child("g");
  std::vector<pugi::xml_node> uses;
  for (pugi::xml_node use : layer.children("use")) uses.push_back(use);
  // The count is an ASSERT because the two indexings below need both nodes.
  ASSERT_EQ(uses.size(), 2u);

  // The triangle's drawing: apex (10, 0), base corners (0, 20) and (20, 20), centre (10, 10).
  const Affine upright = ScreenMap(svg, uses[0]);
  const sim::PointD centre = upright(10, 10), apex = upright(10, 0), base = upright(10, 20);
  EXPECT_NEAR(centre.x, 50, 1e-9);
  EXPECT_NEAR(centre.y, -200, 1e-9);  // y up on the page is y down on the screen, flipped once
  // On the screen y grows downward, so a smaller y means higher up.
  EXPECT_LT(apex.y, base.y) << "the apex is above the base on the screen";
  EXPECT_NEAR(apex.x, base.x, 1e-9);

  const Affine turned = ScreenMap(svg, uses[1]);
  const sim::PointD apex2 = turned(10, 0), base2 = turned(10, 20);
  EXPECT_LT(apex2.x, base2.x) << "turned counterclockwise, the apex points left";
  // The tolerance is looser than 1e-9 because the quarter turn goes through a float radian value,
  // whose cosine is not exactly zero.
  EXPECT_NEAR(apex2.y, base2.y, 1e-4);
}

TEST_F(SvgExportTest, ViewBoxFramesAllArtWithAMargin) {
  // The square, 20 across, spans x -50..-30 and y 0..20; the circle, 20 across scaled by 3, spans
  // x 170..230 and y 270..330.
  Place(1, -40, 10);
  Place(0, 200, 300, 3, 3);
  pugi::xml_node svg = Parse();
  // The viewBox must be four whitespace-separated numbers; commas would make the read at the
  // ASSERT fail.
  std::istringstream box(svg.attribute("viewBox").value());
  double x, y, w, h;
  ASSERT_TRUE(box >> x >> y >> w >> h);
  // Square 20 x 20 centred at (-40, 10); circle 60 across centred at (200, 300).
  EXPECT_NEAR(x, -50 - sim::kSvgMargin, 1e-4);
  EXPECT_NEAR(x + w, 230 + sim::kSvgMargin, 1e-4);
  // After the flip, page y 0..330 becomes screen y -330..0, so the box runs from -330 - margin to
  // 0 + margin.
  EXPECT_NEAR(y, -330 - sim::kSvgMargin, 1e-4);
  EXPECT_NEAR(y + h, 0 + sim::kSvgMargin, 1e-4);
  // One unit of the viewBox is a point.
  const std::string widthText = svg.attribute("width").value();
  const std::string heightText = svg.attribute("height").value();
  // Guards the substr below for the width.
  ASSERT_GT(widthText.size(), 2u);
  EXPECT_EQ(widthText.substr(widthText.size() - 2), "pt");
  EXPECT_EQ(heightText.substr(heightText.size() - 2), "pt");
  // The comparison is exact, so width and height must be written with the same digits as the
  // viewBox's w and h.
  EXPECT_EQ(std::stod(widthText), w);
  EXPECT_EQ(std::stod(heightText), h);
}

TEST_F(SvgExportTest, EmptyDocumentsAndOddNamesStayWellFormed) {
  // Ampersand, angle brackets and quotes must be escaped in attributes; reading back the raw text
  // shows they round-trip.
  doc.AddLayer("Trees & <Bushes> \"old\"");
  doc.AddSymbol("R&D <logo>", "<rect width=\"4\" height=\"4\"/>", {0, -4, 4, 0});
  pugi::xml_node svg = Parse();
  ASSERT_TRUE(svg);
  // A layer added last is the last child of the root, topmost in paint order.
  EXPECT_STREQ(svg.last_child().attribute("data-name").value(), "Trees & <Bushes> \"old\"");
  EXPECT_STREQ(svg.child("defs").last_child().attribute("data-name").value(), "R&D <logo>");
  // The default document places no instances, so no use is written.
  EXPECT_TRUE(svg.select_nodes("//use").empty());
}

TEST_F(SvgExportTest, LayersAreTopLevelLayersOfDrawingProgramsInPaintOrder) {
  uint32_t layer = 0;
  // Together with the default layer and AddLayer below, this makes three layers.
  ASSERT_EQ(doc.InsertLayerOnTop(&layer), kNoError);
  Place(1, 10, 10);
  doc.AddLayer("Top & \"last\"");
  pugi::xml_node svg = Parse();
  EXPECT_STREQ(svg.attribute("xmlns:inkscape").value(), "http://www.inkscape.org/namespaces/inkscape");
  std::vector<std::string> ids, labels, names;
  for (pugi::xml_node g : svg.children("g")) {
    EXPECT_STREQ(g.attribute("inkscape:groupmode").value(), "layer");
    // Every layer carries the same page flip that ScreenMap reads from a node's parent.
    EXPECT_STREQ(g.attribute("transform").value(), "scale(1 -1)");
    ids.push_back(g.attribute("id").value());
    labels.push_back(g.attribute("inkscape:label").value());
    names.push_back(g.attribute("data-name").value());
  }
  // Ids number the layers from 1 in paint order.
  EXPECT_EQ(ids, (std::vector<std::string>{"layer-1", "layer-2", "layer-3"}));
  EXPECT_EQ(labels, (std::vector<std::string>{"Layer 1", "Layer 2", "Top & \"last\""}));
  EXPECT_EQ(names, labels);
  // Nothing else at the top but the definitions.
  std::vector<std::string> top;
  for (pugi::xml_node child : svg.children()) top.push_back(child.name());
  // Without a design there is no metadata element, so only defs and the layers sit at the top.
  EXPECT_EQ(top, (std::vector<std::string>{"defs", "g", "g", "g"}));
}

TEST_F(SvgExportTest, DesignIsRecordedInTheMetadataForAReader) {
  Place(0, 1, 1);
  // The seed is the largest 64-bit unsigned value, so it must be written in full without a sign.
  // The odd value holds newline, tab and carriage return, which must come through the writer and
  // parser unchanged for the comparison below to hold.
  const sim::Design design{18446744073709551615ull,
                           {{"gap.x", "20"}, {"fill mode", "fill alternate slots"}, {"odd", "a \"b\" & <c>\n\t\r'd'"}},
                           {"leaf", "R&D <logo>"}};
  pugi::xml_node svg = Parse(&design);
  // Beyond pugixml's own parse, the strict checker must report nothing.
  EXPECT_THAT(test::XmlProblem(text), ::testing::IsEmpty());
  EXPECT_STREQ(svg.attribute("xmlns:quillane").value(), "urn:x-quillane:design");
  // Right after the root's start tag, before the definitions.
  ASSERT_STREQ(svg.first_child().name(), "metadata");
  EXPECT_STREQ(svg.first_child().next_sibling().name(), "defs");
  const pugi::xml_node record = svg.first_child().child("quillane:design");
  EXPECT_STREQ(record.attribute("seed").value(), "18446744073709551615");
  std::vector<std::pair<std::string, std::string>> values;
  for (pugi::xml_node value : record.children("quillane:value"))
    values.emplace_back(value.attribute("name").value(), value.attribute("value").value());
  std::vector<std::pair<std::string, std::string>> want;
  for (const sim::DesignValue& value : design.values) want.emplace_back(value.name, value.text);
  // Values come back in the order the design lists them.
  EXPECT_EQ(values, want);
  std::vector<std::string> symbols;
  for (pugi::xml_node symbol : record.children("quillane:symbol")) symbols.push_back(symbol.attribute("name").value());
  EXPECT_EQ(symbols, design.symbols);
  // Values first, then symbols, and nothing else.
  EXPECT_EQ(std::distance(record.children().begin(), record.children().end()), 5);
  // The fourth child is the first symbol, so all three values come before it.
  EXPECT_STREQ(record.first_child().next_sibling().next_sibling().next_sibling().name(), "quillane:symbol");

  // Without a design, nothing of it.
  Parse();
  // The second Parse replaced the tree, so the earlier nodes are stale and only the new text is
  // searched.
  EXPECT_EQ(text.find("metadata"), std::string::npos);
  EXPECT_EQ(text.find("quillane"), std::string::npos);
}

// One row of the table: name labels the case, text is fed in, and written is the expected
// read-back.
struct OddNameCase {
  const char* name;
  std::string text;     // a symbol's, a layer's and a value's name and value
  std::string written;  // as an XML parser reads it back
};
// googletest finds this overload and prints only the case name, not the raw bytes.
void PrintTo(const OddNameCase& c, std::ostream* out) { *out << c.name; }

// The rows are compared byte for byte with what the parser reads back. The control-character row
// builds its text with std::string so the NUL byte stays inside the string.
const OddNameCase kOddNames[] = {
    {"Utf8", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x8C\xBF", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x8C\xBF"},
    {"Latin1Byte", "caf\xE9", "caf\xEF\xBF\xBD"},
    {"CutShort", "a\xE2\x9C", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"Overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"Surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"NotACharacter", "\xEF\xBF\xBF", "\xEF\xBF\xBD"},
    {"ControlCharacters", std::string("a\x01" "b\x1F") + '\0' + "c", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c"},
    {"Blanks", "a\tb\nc\rd", "a\tb\nc\rd"},
};

// Mixing in the fixture gives each row a fresh default document.
class SvgOddNames : public SvgExportTest, public ::testing::WithParamInterface<OddNameCase> {};

TEST_P(SvgOddNames, AreWrittenSoThatTheFileStaysWellFormed) {
  const OddNameCase& c = GetParam();
  doc.AddLayer(c.text);
  doc.AddSymbol(c.text, "<rect width=\"4\" height=\"4\"/>", {0, -4, 4, 0});
  // The same text serves as the value's name, its text and a listed symbol, so every place the
  // writer emits strings is exercised.
  const sim::Design design{1, {{c.text, c.text}}, {c.text}};
  pugi::xml_node svg = Parse(&design);
  // This is an ASSERT, printing the whole file, because the attribute reads below mean nothing if
  // the file is not well-formed.
  ASSERT_THAT(test::XmlProblem(text), ::testing::IsEmpty()) << text;
  // Converting to std::string compares whole byte sequences.
  EXPECT_EQ(std::string(svg.last_child().attribute("inkscape:label").value()), c.written);
  EXPECT_EQ(std::string(svg.child("defs").last_child().attribute("data-name").value()), c.written);
  const pugi::xml_node value = svg.child("metadata").child("quillane:design").child("quillane:value");
  EXPECT_EQ(std::string(value.attribute("name").value()), c.written);
  EXPECT_EQ(std::string(value.attribute("value").value()), c.written);
}

// Test names take the row's name field, which is why each name is a plain identifier.
INSTANTIATE_TEST_SUITE_P(Table, SvgOddNames, ::testing::ValuesIn(kOddNames),
                         [](const ::testing::TestParamInfo<OddNameCase>& tested) { return tested.param.name; });

TEST_F(SvgExportTest, DisposedAndUndrawableArtIsLeftOut) {
  const uint32_t gone = Place(0, 0, 0);
  ASSERT_EQ(doc.Dispose(gone), kNoError);
  const uint32_t infinite = Place(0, 0, 0);
  // An infinite translation cannot be drawn; the check at the end also makes sure no "inf" text
  // leaks into the file.
  doc.SetMatrix(infinite, {1, 0, 0, 1, INFINITY, 0});
  Place(3, 5, 5);
  pugi::xml_node svg = Parse();
  // Only the star placed last survives.
  EXPECT_EQ(svg.select_nodes("//use").size(), 1u);
  EXPECT_EQ(text.find("inf"), std::string::npos);
}

TEST_F(SvgExportTest, FileIsWrittenWholeOrNotAtAll) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps concurrent runs apart.
  const fs::path folder = fs::temp_directory_path() / ("quillane_svg_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path path = folder / "picture.svg";
  // A file with old contents must be replaced by the export.
  std::ofstream(path) << "old";
  Place(0, 1, 1);
  std::string error;
  ASSERT_TRUE(sim::WriteSvgFile(doc, path.string(), &error)) << error;
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  // rfind at position 0 tests for a prefix: the declaration opens the file.
  EXPECT_EQ(content.str().rfind("<?xml", 0), 0u);
  // The closing tag shows the document was written to its end.
  EXPECT_NE(content.str().find("</svg>"), std::string::npos);

  // A folder that does not exist, and a target that is a folder: a reason, no leftovers.
  EXPECT_FALSE(sim::WriteSvgFile(doc, (folder / "missing" / "x.svg").string(), &error));
  // A failed write must give a reason.
  EXPECT_FALSE(error.empty());
  const fs::path sub = folder / "sub";
  // The child folder makes sub a non-empty folder to write onto.
  fs::create_directories(sub / "inside");
  error.clear();
  EXPECT_FALSE(sim::WriteSvgFile(doc, sub.string(), &error));
  EXPECT_FALSE(error.empty());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // After the failed writes, only the exported file and the folder remain; nothing temporary is
  // left behind.
  EXPECT_EQ(names, (std::vector<std::string>{"picture.svg", "sub"}));
  fs::remove_all(folder);
}

}  // namespace
